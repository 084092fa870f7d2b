// The server's packages, as SQLite functions named by functionNameFor():
// VELOR.PKG_VELOR (current company), VELOR.SET_NLS_PARAMETERS,
// VELOR.PKG_ERRO.MENSAGEM_ERRO, the accounting inconsistency package of
// VELOR_FIS and the role check. Procedures return NULL; a failure raises an
// Oracle-style text so the error path of the library sees what Oracle sends.

#include "error_words.h"
#include "password_hash.h"
#include "function_values.h"
#include "server_catalog.h"
#include "session.h"
#include "sqlite_handles.h"

#include "romaneio/server/day_count.h"
#include "romaneio/server/embedded_server.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

namespace romaneio::server::detail {

namespace {

Stmt prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return Stmt(s);
}

QString dbError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Oracle's answer to a call of a package the session has no privilege on:
// without the application role the package is not even visible.
bool requireRole(sqlite3_context *ctx, const char *package)
{
    if (hasApplicationRole(*sessionOf(ctx)))
        return true;
    resultError(ctx, QStringLiteral("ORA-06550: line 1, column 7:\n"
                                    "PLS-00201: identifier '%1' must be declared\n"
                                    "ORA-06550: line 1, column 7:\n"
                                    "PL/SQL: Statement ignored")
                         .arg(QLatin1String(package)));
    return false;
}

constexpr char kPkgVelor[] = "VELOR.PKG_VELOR";
constexpr char kInconsistencia[] = "VELOR_FIS.PKG_INCONSISTENCIA_CONTABIL";

void fnSetEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!requireRole(ctx, kPkgVelor))
        return;
    Session *s = sessionOf(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        s->empresa.reset();
    } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        s->empresa = sqlite3_value_double(argv[0]);
    } else {
        const auto d = parseNumber(textOf(argv[0]), s->decimalChar);
        if (!d) {
            resultError(ctx, QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character to number "
                                            "conversion error: '%1'").arg(textOf(argv[0])));
            return;
        }
        s->empresa = *d;
    }
    sqlite3_result_null(ctx);
}

void fnGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (!requireRole(ctx, kPkgVelor))
        return;
    const Session *s = sessionOf(ctx);
    if (!s->empresa)
        sqlite3_result_null(ctx);
    else if (*s->empresa == std::trunc(*s->empresa))
        sqlite3_result_int64(ctx, sqlite3_int64(*s->empresa));
    else
        sqlite3_result_double(ctx, *s->empresa);
}

// The numeric characters SET_NLS_PARAMETERS gives a session: the Brazilian
// plant's ",." unless the server's setting ROMANEIO_SERVER_NLS_NUMERIC_CHARACTERS
// names another pair (a decimal and a group character, as Oracle's
// NLS_NUMERIC_CHARACTERS: two different characters, neither a digit, a sign
// nor a blank).
std::pair<QChar, QChar> nlsNumericCharacters()
{
    const QString setting = qEnvironmentVariable("ROMANEIO_SERVER_NLS_NUMERIC_CHARACTERS");
    auto usable = [](QChar c) {
        return !c.isDigit() && !c.isSpace() && c != QLatin1Char('+') && c != QLatin1Char('-')
               && c != QLatin1Char('<') && c != QLatin1Char('>');
    };
    if (setting.size() == 2 && setting[0] != setting[1] && usable(setting[0]) && usable(setting[1]))
        return {setting[0], setting[1]};
    return {QLatin1Char(','), QLatin1Char('.')};
}

void fnSetNls(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (!requireRole(ctx, "VELOR.SET_NLS_PARAMETERS"))
        return;
    Session *s = sessionOf(ctx);
    s->nlsSet = true;
    s->dateFormat = QStringLiteral("DD/MM/YYYY");
    std::tie(s->decimalChar, s->groupChar) = nlsNumericCharacters();
    sqlite3_result_null(ctx);
}

void fnMensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!requireRole(ctx, "VELOR.PKG_ERRO"))
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, wordError(textOf(argv[0])));
}

const char *const kEspecies[] = {"NFE", "NFS", "CTE", "DUP"};

QString defaultDescription(int i)
{
    switch (i % 3) {
    case 0:
        return QStringLiteral("Conta contábil não cadastrada para a operação fiscal 5101 (venda de produção do estabelecimento).");
    case 1:
        return QStringLiteral("Centro de custo obrigatório não informado no lançamento de estoque.");
    default:
        return QStringLiteral("Histórico padrão inexistente para o evento de contabilização. "
                              "Verifique o cadastro de eventos contábeis, o plano de contas da empresa "
                              "e a vigência dos parâmetros de integração contábil antes de contabilizar "
                              "novamente o documento; enquanto a pendência não for resolvida o documento "
                              "permanece fora do razão e não aparece nos balancetes do período.");
    }
}

// VELOR_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(n [, description]): what
// a failing online accounting does to the session.
void fnContabilizaOnline(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (!requireRole(ctx, "VELOR_FIS.PKG_CONTABILIZACAO"))
        return;
    Session *s = sessionOf(ctx);
    const int n = std::max(0, sqlite3_value_int(argv[0]));
    const bool custom = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL;
    const double today = std::floor(sessionNow(*s));
    for (int i = 0; i < n; ++i) {
        PendingInconsistency p;
        p.codigoEmpresa = s->empresa.value_or(1);
        p.data = today;
        p.chave = 1000 + s->pending.size() + 1;
        p.especie = QString::fromLatin1(kEspecies[i % 4]);
        p.documento = QStringLiteral("%1").arg(4711 + i, 6, 10, QLatin1Char('0'));
        p.descricaoErro = custom ? textOf(argv[1]) : defaultDescription(i);
        s->pending.push_back(p);
    }
    resultError(ctx, QStringLiteral("ORA-20001: CTB_ONLINE - Contabilização on-line não concluída: %1 inconsistência(s).\n"
                                    "ORA-06512: at \"VELOR_FIS.PKG_CONTABILIZACAO\", line 214")
                         .arg(n));
}

void fnGravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (!requireRole(ctx, kInconsistencia))
        return;
    Session *s = sessionOf(ctx);
    // The package writes with its owner's rights, not the session's.
    const InternalWork internal(s);
    Stmt st = prepare(s->db,
                      "INSERT INTO VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO "
                      "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?, ?, ?, ?, ?, ?)");
    if (!st) {
        resultError(ctx, QStringLiteral("ORA-20002: %1").arg(dbError(s->db)));
        return;
    }
    // One transaction for the whole list: row by row, each insert would be a
    // commit (and a sync) of its own.
    sqlite3_exec(s->db, "SAVEPOINT grava_inconsistencia", nullptr, nullptr, nullptr);
    struct Release
    {
        sqlite3 *db;
        ~Release() { sqlite3_exec(db, "RELEASE grava_inconsistencia", nullptr, nullptr, nullptr); }
    } release{s->db};
    // Rows already written in this cycle are not written twice.
    for (; s->written < s->pending.size(); ++s->written) {
        const PendingInconsistency &p = s->pending.at(s->written);
        sqlite3_bind_double(st.get(), 1, p.codigoEmpresa);
        sqlite3_bind_double(st.get(), 2, p.data);
        sqlite3_bind_int64(st.get(), 3, p.chave);
        bindText(st.get(), 4, p.especie);
        bindText(st.get(), 5, p.documento);
        bindText(st.get(), 6, p.descricaoErro);
        if (sqlite3_step(st.get()) != SQLITE_DONE) {
            resultError(ctx, QStringLiteral("ORA-20002: %1").arg(dbError(s->db)));
            return;
        }
        sqlite3_reset(st.get());
    }
    sqlite3_result_null(ctx);
}

void fnZeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (!requireRole(ctx, kInconsistencia))
        return;
    Session *s = sessionOf(ctx);
    s->pending.clear();
    s->written = 0;
    sqlite3_result_null(ctx);
}

void fnSetRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Session *s = sessionOf(ctx);
    const QString role = textOf(argv[0]).trimmed().toUpper();
    const QString password = textOf(argv[1]);
    if (!s->loggedIn) {
        resultError(ctx, QStringLiteral("ORA-01012: not logged on"));
        return;
    }
    const InternalWork internal(s);
    Stmt st = prepare(s->db, "SELECT SAL, HASH, ITERACOES FROM VELOR.PAPEL_ACESSO WHERE PAPEL = ?");
    if (!st) {
        resultError(ctx, QStringLiteral("ORA-20002: %1").arg(dbError(s->db)));
        return;
    }
    bindText(st.get(), 1, role);
    if (sqlite3_step(st.get()) != SQLITE_ROW) {
        resultError(ctx, QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
        return;
    }
    PasswordHash stored;
    stored.salt = QByteArray(static_cast<const char *>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0));
    stored.hash = QByteArray(static_cast<const char *>(sqlite3_column_blob(st.get(), 1)), sqlite3_column_bytes(st.get(), 1));
    stored.iterations = sqlite3_column_int(st.get(), 2);
    if (!verifyPassword(password, stored)) {
        resultError(ctx, QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
        return;
    }
    s->role = role;
    sqlite3_result_null(ctx);
}

// ROMANEIO__SESSION(name): what the session holds, for checks and tests.
void fnSessionValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    const QString name = textOf(argv[0]).trimmed().toUpper();
    if (name == QLatin1String("ROLE")) {
        if (s->role.isEmpty())
            sqlite3_result_null(ctx);
        else
            resultText(ctx, s->role);
    } else if (name == QLatin1String("NLS")) {
        sqlite3_result_int(ctx, s->nlsSet ? 1 : 0);
    } else if (name == QLatin1String("NUMERIC_CHARACTERS")) {
        resultText(ctx, QString(s->decimalChar) + s->groupChar);
    } else if (name == QLatin1String("DATE_FORMAT")) {
        resultText(ctx, s->dateFormat);
    } else if (name == QLatin1String("CLOCK_OFFSET")) {
        sqlite3_result_int64(ctx, s->clockOffsetSeconds);
    } else if (name == QLatin1String("PENDING_INCONSISTENCIES")) {
        sqlite3_result_int64(ctx, s->pending.size());
    } else if (name == QLatin1String("USER")) {
        resultText(ctx, s->user);
    } else {
        sqlite3_result_null(ctx);
    }
}

// Objects with an effect on the session may only be called from the
// statements themselves, never from a view or trigger stored in a file.
constexpr int kDirect = SQLITE_UTF8 | SQLITE_DIRECTONLY;
constexpr int kReader = SQLITE_UTF8 | SQLITE_INNOCUOUS;

const FunctionDef kObjects[] = {
    {"VELOR__PKG_VELOR__SET_EMPRESA", 1, kDirect, fnSetEmpresa},
    {"VELOR__PKG_VELOR__GET_EMPRESA", 0, kReader, fnGetEmpresa},
    {"VELOR__SET_NLS_PARAMETERS", 0, kDirect, fnSetNls},
    {"VELOR__PKG_ERRO__MENSAGEM_ERRO", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, fnMensagemErro},
    {"VELOR_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA", 0, kDirect, fnGravaInconsistencia},
    {"VELOR_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA", 0, kDirect, fnZeraInconsistencia},
    {"VELOR_FIS__PKG_CONTABILIZACAO__CONTABILIZA_ONLINE", 1, kDirect, fnContabilizaOnline},
    {"VELOR_FIS__PKG_CONTABILIZACAO__CONTABILIZA_ONLINE", 2, kDirect, fnContabilizaOnline},
    {"ROMANEIO__SET_ROLE", 2, kDirect, fnSetRole},
    {"ROMANEIO__SESSION", 1, kDirect, fnSessionValue},
};

} // namespace

void registerServerObjects(sqlite3 *db, Session *session)
{
    // A unit the database does not list is not installed there: without its
    // functions, a call of it fails as on a server that lacks it.
    const std::optional<QList<ServerUnit>> installed = installedUnits(db);
    const auto isInstalled = [&installed](const char *name) {
        const std::optional<ServerUnit> unit = unitOfFunction(QLatin1String(name));
        if (!unit || !installed)
            return true;
        for (const ServerUnit &u : *installed)
            if (u.owner == unit->owner && u.name == unit->name)
                return true;
        return false;
    };
    for (const FunctionDef &f : kObjects)
        if (isInstalled(f.name))
            checkRegistration(
                db, sqlite3_create_function_v2(db, f.name, f.nArg, f.flags, session, f.fn, nullptr, nullptr, nullptr),
                f.name);
}

QStringList serverObjectNames()
{
    QStringList names;
    for (const FunctionDef &f : kObjects)
        if (!names.contains(QLatin1String(f.name)))
            names << QString::fromLatin1(f.name);
    return names;
}

namespace {

bool isSchemaName(const char *name)
{
    static const QStringList schemas = schemaNames();
    return name && schemas.contains(QString::fromUtf8(name), Qt::CaseInsensitive);
}

// What Oracle keeps from a session: the schemas' tables and views until the
// application role is enabled (and everything until a foreign connection has
// signed in). SQLite asks at prepare time, so a statement that names such an
// object fails as Oracle's parse does (the backends give it ORA-00942).
int authorizeSession(void *p, int action, const char *, const char *, const char *database, const char *)
{
    const auto *session = static_cast<const Session *>(p);
    if (session->internalDepth > 0)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isSchemaName(database) && !hasApplicationRole(*session) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_DETACH:
        return session->loggedIn ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

void destroySession(void *p)
{
    delete static_cast<Session *>(p);
}
void fnSessionAnchor(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
}
} // namespace

Session *initConnection(sqlite3 *db, const QString &user)
{
    auto *session = new Session;
    session->db = db;
    session->user = user.toUpper();
    // The session lives as long as the connection: SQLite calls the
    // destructor of this one registration when the connection closes, after
    // which none of the functions that share the pointer can run any more.
    // When the registration fails, SQLite has already called it.
    checkRegistration(db,
                      sqlite3_create_function_v2(db, "ROMANEIO__SESSION_ANCHOR", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                 session, fnSessionAnchor, nullptr, nullptr, destroySession),
                      "ROMANEIO__SESSION_ANCHOR");
    registerOracleFunctions(db, session);
    registerServerObjects(db, session);
    registerServerCatalog(db, session);
    sqlite3_set_authorizer(db, authorizeSession, session);
    return session;
}

} // namespace romaneio::server::detail
