#pragma once
// State of one database session (one sqlite3 connection), shared by the
// functions registered on it through their user-data pointer and freed when
// the connection closes.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct sqlite3;

namespace romaneio::server::detail {

struct PendingInconsistency
{
    double codigoEmpresa = 0;
    double data = 0;
    qint64 chave = 0;
    QString especie;
    QString documento;
    QString descricaoErro;
};

struct Session
{
    sqlite3 *db = nullptr;
    QString user;                        // upper case, as USER returns it
    std::optional<double> empresa;       // PKG_VELOR.GET_EMPRESA; NULL until set
    bool nlsSet = false;                 // SET_NLS_PARAMETERS ran
    QString dateFormat = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    // NLS_NUMERIC_CHARACTERS: Oracle's default until SET_NLS_PARAMETERS.
    QChar decimalChar = QLatin1Char('.');
    QChar groupChar = QLatin1Char(',');
    qint64 clockOffsetSeconds = 0;
    QString role;                        // enabled by SET ROLE, upper case
    // A connection that another program opened (the SQLite ODBC driver)
    // signs in with ROMANEIO__LOGIN; until then it reaches no schema.
    bool loggedIn = true;
    // Statements the server prepares for itself (the login, the role check,
    // the packages' own writes) are not the session's and pass the
    // privilege check.
    int internalDepth = 0;
    QVector<PendingInconsistency> pending;
    int written = 0;                     // pending rows already recorded
};

// Marks the server's own statements on a session for as long as it lives.
class InternalWork
{
public:
    explicit InternalWork(Session *session) : m_session(session) { ++m_session->internalDepth; }
    ~InternalWork() { --m_session->internalDepth; }
    InternalWork(const InternalWork &) = delete;
    InternalWork &operator=(const InternalWork &) = delete;

private:
    Session *m_session;
};

// True when the session may use the objects of the VELOR* schemas: as on
// Oracle, only through the application role, enabled with its password.
inline bool hasApplicationRole(const Session &session)
{
    return session.loggedIn && !session.role.isEmpty();
}

// Registers the Oracle functions and the server objects on `db`, all sharing
// one new Session. Returns the session (owned by the connection).
Session *initConnection(sqlite3 *db, const QString &user);

void registerOracleFunctions(sqlite3 *db, Session *session);
void registerStringFunctions(sqlite3 *db, Session *session);
void registerArithmetic(sqlite3 *db, Session *session);
void registerServerObjects(sqlite3 *db, Session *session);

// Shared by both registries.
double sessionNow(const Session &session);

// The names of the server objects registered on every connection.
QStringList serverObjectNames();

} // namespace romaneio::server::detail
