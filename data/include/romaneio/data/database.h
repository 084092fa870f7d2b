#pragma once
// The connection component (Database1's kind): an alias, a parameter list of
// NAME=value lines, a connect of its own from that list (followed by the
// after-connect handler) or an adopted native handle of a connection opened
// elsewhere. Knows no widgets and shows no dialogs: failures are exceptions.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace romaneio::data {

// A server or database-layer error. what() and message() carry the server's
// own text unchanged (the error dialog has the server word it for the user).
class DatabaseError : public std::runtime_error
{
public:
    // Whether the session is still there to ask anything of.
    enum class Session { Alive, Lost };

    explicit DatabaseError(const QString &message, int code = 0, Session session = Session::Alive);
    QString message() const { return m_message; }
    int code() const { return m_code; }
    // The connection is gone: nothing more can be sent on it, not even a
    // request to word this error.
    bool connectionLost() const { return m_session == Session::Lost; }

private:
    QString m_message;
    int m_code;
    Session m_session;
};

// A native connection handle lent by a host. Mirrors RomaneioDbHandle of the
// plug-in header: kind 1 = sqlite3*, kind 2 = ODBC SQLHDBC.
struct NativeHandle
{
    enum class Kind { Sqlite = 1, Odbc = 2 };
    Kind kind = Kind::Sqlite;
    void *handle = nullptr;
};

class Backend;
class Query;

// A number the server wrote as text (an implicit conversion such as
// TRIM(number), TO_CHAR without a format), read with the session's decimal
// character `decimal`. Text that is no such number throws DatabaseError
// naming the text: it never reads as 0.
double readServerNumber(const QString &text, QChar decimal);

class Database
{
public:
    // driver: "sqlite" (the embedded server) or "odbc".
    explicit Database(const QString &aliasName, const QString &driver = QStringLiteral("sqlite"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString aliasName() const;
    QString driver() const;
    void setDriver(const QString &driver);  // only while closed

    // Lines NAME=value. Changing them while connected throws DatabaseError.
    QStringList params() const;
    void setParams(const QStringList &lines);
    // Value of the first line whose name matches (case-insensitive); empty if none.
    QString paramValue(const QString &name) const;
    bool hasParam(const QString &name) const;

    bool connected() const;
    // Connects from the parameter list (SERVER NAME, USER NAME, PASSWORD) and
    // runs afterConnect. A failing afterConnect leaves the connection open and
    // rethrows.
    void open();
    // Closes every query attached to this connection, then the connection.
    // An adopted handle is released, never closed.
    void close();
    void closeDataSets();

    // A transaction on the session, as the database layer's StartTransaction,
    // Commit and Rollback: until it ends, what the session writes is its own
    // (another session sees none of it) and is undone by rollback().
    void startTransaction();
    void commit();
    void rollback();

    // Adopt a handle opened elsewhere; the after-connect handler does not run.
    void adopt(const NativeHandle &handle);
    // Forget the adopted handle without closing it.
    void release();
    bool adopted() const;
    NativeHandle nativeHandle() const;
    // The folder of Romaneio's own database the connection is on (embedded,
    // or through the SQLite ODBC driver); empty for Oracle or when closed.
    QString embeddedFolder() const;

    std::function<void(Database &)> afterConnect;
    // Runs before a connect of its own (never on adoption); an exception
    // stops the connect and reaches the caller.
    std::function<void(Database &)> beforeConnect;

    // The decimal character of the session's numeric characters (Oracle's
    // NLS_NUMERIC_CHARACTERS), asked of the server at each call with
    // SELECT TO_CHAR(0.5) FROM DUAL, which every server answers alike.
    QChar decimalSeparator();

    // Internal: the live backend, connecting first when needed.
    Backend &backend();
    // Internal: a connection made by the caller through a backend of its own
    // choosing (the tests of a driver's mechanics); closed as one of ours.
    void openWith(std::unique_ptr<Backend> backend);

    // Alias registry (the database session): Query resolves its database name
    // here, without regard to case.
    static Database *byAlias(const QString &aliasName);

private:
    friend class Query;
    void attach(Query *q);
    void detach(Query *q);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::data
