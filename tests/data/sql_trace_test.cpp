// The statement trace: what a record holds for queries and DML, passwords
// kept out of the file, failures recorded, one file for every connection of
// the process, where the environment and the settings point it, and a file
// that cannot be opened.
#include "plant_connection.h"
#include "romaneio/data/connection_module.h"
#include "sql_trace.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace romaneio;
using data::ConnectionModule;
using data::Database;
using data::DatabaseError;
using data::Query;

namespace {

// The fixture saves and restores exactly these two; a further variable set by a test here would
// need an entry. The list is indexed together with saved and wasSet.
const char *const kTraceVars[] = {"ROMANEIO_SQL_TRACE", "ROMANEIO_CONFIG"};

// What the process writes on its standard error while it lives: the file
// descriptor itself is redirected, as a scheduled run's log would see it.
class StderrCapture
{
public:
    // Pending output is flushed before the descriptor is switched, so it goes where it was meant
    // to go. dup() keeps the real standard error alive under another number until restore() puts
    // it back.
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_fd = ::open(QFile::encodeName(m_file.filePath(QStringLiteral("stderr"))).constData(),
                      O_RDWR | O_CREAT | O_TRUNC, 0600);
        ::dup2(m_fd, STDERR_FILENO);
    }
    // A test that leaves early through a failed ASSERT still gets its standard error back. The
    // body runs before m_file is destroyed, so the folder outlives the open descriptor.
    ~StderrCapture() { restore(); }
    // Ends the capture before reading, so that all buffered text is in the file; what is written
    // afterwards goes to the real standard error. An unreadable file gives an empty string.
    QString text()
    {
        restore();
        QFile f(m_file.filePath(QStringLiteral("stderr")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    void restore()
    {
        // Makes a second call harmless: text() followed by the destructor would otherwise close
        // descriptors that may by then belong to something else.
        if (m_saved < 0)
            return;
        // Flushed while the redirection still holds, or captured text left in the buffer would end
        // up on the real standard error.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_fd);
        m_saved = -1;
    }
    QTemporaryDir m_file;
    int m_saved = -1;
    int m_fd = -1;
};

// Gives each test its own trace file, its own copy of the database and its own settings path, so
// tests can create the same table and count records without seeing each other. A test builds a
// ConnectionModule from settings(), runs statements and then reads the file back, mostly through
// recordsOf().
class StatementTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *v : kTraceVars) {
            saved.append(qgetenv(v));
            wasSet.append(qEnvironmentVariableIsSet(v));
        }
        // A settings file of the machine's user must not point the trace
        // elsewhere: this one does not exist until a test writes it.
        configPath = QDir(dir.path()).filePath(QStringLiteral("romaneio.conf"));
        qputenv("ROMANEIO_CONFIG", configPath.toUtf8());
        tracePath = QDir(dir.path()).filePath(QStringLiteral("trace.jsonl"));
        qputenv("ROMANEIO_SQL_TRACE", tracePath.toUtf8());
    }
    void TearDown() override
    {
        for (int i = 0; i < int(std::size(kTraceVars)); ++i) {
            if (wasSet.at(i))
                qputenv(kTraceVars[i], saved.at(i));
            else
                qunsetenv(kTraceVars[i]);
        }
        // The trace follows the restored environment: later tests of the
        // binary write nowhere near this test's folder.
        data::detail::followTraceSetting();
    }

    // Logs in to the test's writable copy with the shared fixture's account. The role password is
    // included because connecting runs SET ROLE with it.
    data::ConnectionSettings settings() const
    {
        const test::Fixture &f = test::Fixture::instance();
        data::ConnectionSettings s;
        s.serverName = test::serverName(copy.folder());
        s.driver = test::driverName();
        s.userName = f.login().user;
        s.password = f.login().password;
        s.rolePassword = f.rolePassword();
        return s;
    }

    // Every line of `path` as a JSON object; a line that is not one fails
    // the test.
    static std::vector<QJsonObject> records(const QString &path)
    {
        QFile file(path);
        // ASSERT cannot be used in a function that returns a value, so the failure is added by
        // hand and an empty list returned.
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no trace file " << path.toStdString();
            return {};
        }
        const QByteArray all = file.readAll();
        EXPECT_TRUE(all.isEmpty() || all.endsWith('\n')) << "every record ends its line";
        std::vector<QJsonObject> out;
        for (const QByteArray &line : all.split('\n')) {
            // The final newline leaves one empty piece after the split, which is no record.
            if (line.isEmpty())
                continue;
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            EXPECT_TRUE(doc.isObject()) << line.toStdString();
            out.push_back(doc.object());
        }
        return out;
    }
    std::vector<QJsonObject> records() const { return records(tracePath); }

    // The records of the statements whose text is `sql`, in file order.
    std::vector<QJsonObject> recordsOf(const QString &sql) const
    {
        std::vector<QJsonObject> out;
        // The file is read anew on each call, so records written since the last one are seen.
        // Statements with a password have to be looked up by their masked text, because that is
        // what `sql` holds.
        for (const QJsonObject &r : records()) {
            if (r.value(QStringLiteral("sql")).toString() == sql)
                out.push_back(r);
        }
        return out;
    }

    // Runs a statement without parameters on the connection of that alias, which has to be there
    // already: tests create the ConnectionModule first.
    static void exec(const QString &sql, const QString &alias = QStringLiteral("Data_Base"))
    {
        Query q(alias);
        q.setSqlText(sql);
        q.execSql();
    }

    QTemporaryDir dir;
    QString configPath;
    QString tracePath;
    test::WritableCopy copy;
    QList<QByteArray> saved;
    QList<bool> wasSet;
};

// A named constant because the records are found by comparing the whole text; a second spelling of
// the statement would not match.
const QString kTraceTable = QStringLiteral("CREATE TABLE T_TRACE (ID NUMBER(6), NOME VARCHAR2(40), "
                                           "PESO NUMBER(12,3), DATA DATE)");
const QString kTraceInsert =
    QStringLiteral("INSERT INTO T_TRACE (ID, NOME, PESO, DATA) VALUES (:id, :nome, :peso, :data)");

// Weight and date are the same in each row: 12.5 and 2024-03-05 06:30. The DML test expects these
// values in the trace, so the two change together.
void insertTraceRow(int id, const QString &nome)
{
    Query q;
    q.setSqlText(kTraceInsert);
    q.paramByName(QStringLiteral("id")).setAsInteger(id);
    q.paramByName(QStringLiteral("nome")).setAsString(nome);
    q.paramByName(QStringLiteral("peso")).setAsFloat(12.5);
    q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(6, 30)));
    q.execSql();
}

// Builds the expected form of one parameter. JSON objects compare with all their members, so a
// record with an additional or missing member does not match.
QJsonObject traceParam(const char *name, const char *type, const QJsonValue &value)
{
    return QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                       {QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("value"), value}};
}

} // namespace

TEST_F(StatementTrace, DmlRecordsItsParametersRowsAndTheTextTheServerGot)
{
    ConnectionModule module(settings());
    exec(kTraceTable);
    insertTraceRow(1, QStringLiteral("Picanha"));
    insertTraceRow(2, QStringLiteral("Maminha"));
    insertTraceRow(3, QStringLiteral("Fraldinha"));
    {
        Query q;
        q.setSqlText(QStringLiteral("UPDATE T_TRACE SET PESO = PESO + :acrescimo WHERE ID >= :desde"));
        q.paramByName(QStringLiteral("acrescimo")).setAsFloat(0.25);
        q.paramByName(QStringLiteral("desde")).setAsInteger(2);
        q.execSql();
    }

    const std::vector<QJsonObject> inserts = recordsOf(kTraceInsert);
    ASSERT_EQ(inserts.size(), 3u);
    const QJsonObject &first = inserts.front();
    // The order is that of the names in the statement. Numbers stay JSON numbers, and the date is
    // written in ISO form without a zone, unlike the record's own time.
    EXPECT_EQ(first.value(QStringLiteral("params")).toArray(),
              (QJsonArray{traceParam("id", "integer", 1), traceParam("nome", "string", QStringLiteral("Picanha")),
                          traceParam("peso", "float", 12.5),
                          traceParam("data", "datetime", QStringLiteral("2024-03-05T06:30:00"))}));
    EXPECT_EQ(first.value(QStringLiteral("rows")), QJsonValue(1));
    EXPECT_TRUE(first.value(QStringLiteral("error")).isNull());
    EXPECT_TRUE(first.value(QStringLiteral("ms")).isDouble());
    EXPECT_GE(first.value(QStringLiteral("ms")).toDouble(), 0.0);
    const QString time = first.value(QStringLiteral("time")).toString();
    const QDateTime at = QDateTime::fromString(time, Qt::ISODateWithMs);
    EXPECT_TRUE(at.isValid() && at.timeSpec() == Qt::UTC) << time.toStdString();
    // In a time such as 2024-03-05T06:30:00.123Z, 24 characters long, the dot stands at index 19,
    // which is size minus 5: three digits and the Z follow it.
    EXPECT_TRUE(time.endsWith(QLatin1Char('Z')) && time.at(time.size() - 5) == QLatin1Char('.'))
        << "UTC with milliseconds: " << time.toStdString();
    // Both backends under test reach the embedded server's dialect, which
    // turns named parameters into numbered markers.
    const QString sent = first.value(QStringLiteral("sent")).toString();
    // `sql` keeps the text as the program wrote it and `sent` the one after translation, so the
    // named parameter is in the first and only the marker in the second.
    EXPECT_TRUE(sent.contains(QLatin1Char('?')) && !sent.contains(QLatin1String(":id"))) << sent.toStdString();

    const std::vector<QJsonObject> updates =
        recordsOf(QStringLiteral("UPDATE T_TRACE SET PESO = PESO + :acrescimo WHERE ID >= :desde"));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().value(QStringLiteral("rows")), QJsonValue(2)) << "rows 2 and 3 changed";

    const std::vector<QJsonObject> creates = recordsOf(kTraceTable);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_TRUE(creates.front().value(QStringLiteral("rows")).isNull()) << "a schema change changes no rows";

    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(tracePath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the trace is its owner's alone";
}

TEST_F(StatementTrace, QueryRecordsTheRowsItsCursorStoodOn)
{
    ConnectionModule module(settings());
    exec(kTraceTable);
    for (int id : {1, 2, 3})
        insertTraceRow(id, QStringLiteral("Corte %1").arg(id));

    // Each case opens its own statement text, so its records are its own.
    struct Case
    {
        const char *why;
        int upTo;   // the query reads the rows with ID up to this
        std::function<void(Query &)> walk;
        std::vector<int> rows;   // one record per execution
    };
    // The counts are rows the cursor reached, not rows the query could give: the second case
    // matches three and records 1. In the last case going back to the first row executes the
    // statement again, hence two records of 1 row each.
    const Case cases[] = {
        {"read to the end", 2, [](Query &q) { for (; !q.eof(); q.next()) {} }, {2}},
        {"closed after its first row", 3, [](Query &) {}, {1}},
        {"no row at all", 0, [](Query &) {}, {0}},
        {"read, back to the first row and read again: run twice", 1,
         [](Query &q) {
             for (; !q.eof(); q.next()) {}
             q.first();
             for (; !q.eof(); q.next()) {}
         },
         {1, 1}},
    };
    for (const Case &c : cases) {
        const QString sql = QStringLiteral("SELECT ID, NOME FROM T_TRACE WHERE ID <= :ate ORDER BY ID -- %1")
                                .arg(QLatin1String(c.why));
        {
            // The block ends before the trace is read. In the cases whose walk does nothing,
            // leaving it is what closes the cursor, with the rows reached by then.
            Query q;
            q.setSqlText(sql);
            q.paramByName(QStringLiteral("ate")).setAsInteger(c.upTo);
            q.open();
            c.walk(q);
        }
        const std::vector<QJsonObject> found = recordsOf(sql);
        ASSERT_EQ(found.size(), c.rows.size()) << c.why;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].value(QStringLiteral("rows")), QJsonValue(c.rows[i])) << c.why;
            EXPECT_EQ(found[i].value(QStringLiteral("params")).toArray(),
                      QJsonArray{traceParam("ate", "integer", c.upTo)})
                << c.why;
        }
    }
}

TEST_F(StatementTrace, PasswordsNeverReachTheFile)
{
    const QString rolePassword = test::Fixture::instance().rolePassword();
    ConnectionModule module(settings());
    module.Database1().open();
    // The connect ran SET ROLE with the role's password.
    const std::vector<QJsonObject> roles = recordsOf(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY ***"));
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_TRUE(roles.front().value(QStringLiteral("error")).isNull());

    const QString wrong = QStringLiteral("errada-7Q");
    // A refused SET ROLE is recorded too, and its password must be masked although the statement
    // failed. With the one from the connect that makes two records.
    EXPECT_THROW(exec(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY \"%1\"").arg(wrong)), DatabaseError);
    ASSERT_EQ(recordsOf(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY ***")).size(), 2u);

    // Three names hold a hint of a password, senha, pwd and Password, in different places and
    // letter case; usuario is the counterpart that must stay readable.
    const QString secretSql = QStringLiteral("SELECT :usuario U, :senha_nova S, :db_pwd P, :Password2 W FROM DUAL");
    {
        Query q;
        q.setSqlText(secretSql);
        q.paramByName(QStringLiteral("usuario")).setAsString(QStringLiteral("operador"));
        q.paramByName(QStringLiteral("senha_nova")).setAsString(QStringLiteral("nova-5k"));
        q.paramByName(QStringLiteral("db_pwd")).setAsString(QStringLiteral("banco-9z"));
        // A number is masked as well: its type stays integer while the value becomes the string
        // ***.
        q.paramByName(QStringLiteral("Password2")).setAsInteger(48151623);
        q.open();
    }
    const std::vector<QJsonObject> secret = recordsOf(secretSql);
    ASSERT_EQ(secret.size(), 1u);
    EXPECT_EQ(secret.front().value(QStringLiteral("params")).toArray(),
              (QJsonArray{traceParam("usuario", "string", QStringLiteral("operador")),
                          traceParam("senha_nova", "string", QStringLiteral("***")),
                          traceParam("db_pwd", "string", QStringLiteral("***")),
                          traceParam("Password2", "integer", QStringLiteral("***"))}));

    // The whole file is searched as text, because a secret could also show in a member not
    // compared above, such as `sent` or `error`.
    QFile file(tracePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(file.readAll());
    for (const QString &password : {rolePassword, wrong, QStringLiteral("nova-5k"), QStringLiteral("banco-9z"),
                                    QStringLiteral("48151623")})
        EXPECT_FALSE(all.contains(password)) << "the file shows " << password.toStdString();
}

// Secrets that arrive in values rather than in named parameters: a hand-off
// row named PASSWORD, and a connection string's PWD= inside a value. A
// one-character password is masked where it stands but leaves the server's
// error text alone (every "o" of it had become ***).
TEST_F(StatementTrace, SecretsInsideValuesAreMaskedAndErrorTextsKeptWhole)
{
    ConnectionModule module(settings());
    module.Database1().open();
    const QString handOff = QStringLiteral("insert into velor.velor_session (name, c_value, n_value) "
                                           "values (:name, :valor, :ordem)");
    // In the first two rows the value is masked whole because of what :name holds; in the next two
    // only the part after PWD= or password= goes. In {a;b}}c} the semicolon lies inside braces and
    // the doubled brace stands for one, so the mask has to run to the last brace and leave ;X=1.
    // The last row must pass unchanged.
    const struct
    {
        const char *name;
        const char *value;
        const char *shown;
    } rows[] = {
        {"PASSWORD", "segredo-41", "***"},
        {"Senha do banco", "outro-segredo-7", "***"},
        {"SERVER NAME", "DSN=planta;PWD=x9;UID=op", "DSN=planta;PWD=***;UID=op"},
        {"SERVER NAME", "DSN=planta;password = {a;b}}c};X=1", "DSN=planta;password = ***;X=1"},
        {"USER NAME", "operador", "operador"},
    };
    for (const auto &r : rows) {
        Query q;
        q.setSqlText(handOff);
        q.paramByName(QStringLiteral("name")).setAsString(QLatin1String(r.name));
        q.paramByName(QStringLiteral("valor")).setAsString(QString::fromUtf8(r.value));
        q.paramByName(QStringLiteral("ordem")).setAsInteger(1);
        q.execSql();
    }
    const std::vector<QJsonObject> inserts = recordsOf(handOff);
    ASSERT_EQ(inserts.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const QJsonArray params = inserts[i].value(QStringLiteral("params")).toArray();
        // Index 1 is :valor, the second name in the statement; row i of the table is the insert at
        // index i on file.
        EXPECT_EQ(params.at(1).toObject().value(QStringLiteral("value")).toString(), QLatin1String(rows[i].shown))
            << rows[i].value;
    }

    // A one-character role password: masked in the statement, and the
    // server's error, full of that character, read as the server wrote it.
    std::optional<QString> error;
    try {
        exec(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY \"o\""));
    } catch (const DatabaseError &e) {
        error = e.message();
    }
    ASSERT_TRUE(error);
    const std::vector<QJsonObject> roles = recordsOf(QStringLiteral("SET ROLE VELOR_USER IDENTIFIED BY ***"));
    ASSERT_FALSE(roles.empty());
    // The connect has already left one such record, so the latest, at the back, is the one to
    // compare.
    EXPECT_EQ(roles.back().value(QStringLiteral("error")).toString(), *error);

    QFile file(tracePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(file.readAll());
    // The short x9 is searched with the semicolon that followed it, since two characters alone
    // could turn up elsewhere in the file.
    for (const char *secret : {"segredo-41", "outro-segredo-7", "x9;", "{a;b}}c}"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << "the file shows " << secret;
}

// No fixture is needed: maskPasswords() is given the text alone, without a connection or a trace
// file.
TEST(StatementTraceMask, WhatFollowsIdentifiedByIsMasked)
{
    struct Case
    {
        const char *why;
        const char *sql;
        const char *masked;
        // What the function reports besides the masked text: an unquoted password once, a quoted
        // one twice, first as written with its quotes and then as the value, so "s3gr""edo" also
        // gives s3gr"edo.
        QStringList secrets;
    };
    const Case cases[] = {
        {"a quoted password, as the library writes it", R"(SET ROLE VELOR_USER IDENTIFIED BY "s3gr""edo")",
         "SET ROLE VELOR_USER IDENTIFIED BY ***", {QStringLiteral(R"("s3gr""edo")"), QStringLiteral(R"(s3gr"edo)")}},
        {"any case, a comment between the words", "set role r identified /* papel */ by abc123",
         "set role r identified /* papel */ by ***", {QStringLiteral("abc123")}},
        {"every role of a list", R"(SET ROLE A IDENTIFIED BY p1, B IDENTIFIED BY "p 2";)",
         "SET ROLE A IDENTIFIED BY ***, B IDENTIFIED BY ***;", {QStringLiteral("p1"), QStringLiteral(R"("p 2")"),
                                                                 QStringLiteral("p 2")}},
        {"an unquoted password the lexer cuts in pieces", "ALTER USER X IDENTIFIED BY 12ab-c ACCOUNT UNLOCK",
         "ALTER USER X IDENTIFIED BY *** ACCOUNT UNLOCK", {QStringLiteral("12ab-c")}},
        {"the words inside a string are text, not a statement", "SELECT 'IDENTIFIED BY x' FROM DUAL",
         "SELECT 'IDENTIFIED BY x' FROM DUAL", {}},
        {"a parameter's name stays: its value is a parameter's", "ALTER USER X IDENTIFIED BY :nova",
         "ALTER USER X IDENTIFIED BY :nova", {}},
    };
    for (const Case &c : cases) {
        QStringList secrets;
        EXPECT_EQ(data::detail::maskPasswords(QString::fromUtf8(c.sql), &secrets), QString::fromUtf8(c.masked))
            << c.why;
        EXPECT_EQ(secrets, c.secrets) << c.why;
    }
}

TEST_F(StatementTrace, AFailureIsRecordedAndStillReachesTheCaller)
{
    ConnectionModule module(settings());
    exec(kTraceTable);
    // The unique index is what makes the second insert of ID 1 fail with ORA-00001.
    exec(QStringLiteral("CREATE UNIQUE INDEX T_TRACE_ID ON T_TRACE (ID)"));
    insertTraceRow(1, QStringLiteral("Picanha"));

    struct Case
    {
        const char *why;
        QString sql;
        // Chooses the call: open() for a statement that gives rows, execSql() for one that does
        // not.
        bool query;
        const char *says;   // in the caller's error and the record's
    };
    const Case cases[] = {
        {"a query on a table that is not there", QStringLiteral("SELECT ID FROM T_NAO_EXISTE"), true, "ORA-00942"},
        {"a construct Oracle refuses", QStringLiteral("SELECT NVL(ID, 0) FROM T_TRACE LIMIT 1"), true, "LIMIT"},
        {"a DML the server refuses",
         QStringLiteral("INSERT INTO T_TRACE (ID, NOME) VALUES (1, 'De novo')"), false, "ORA-00001"},
    };
    for (const Case &c : cases) {
        QString thrown;
        try {
            Query q;
            q.setSqlText(c.sql);
            c.query ? q.open() : q.execSql();
            ADD_FAILURE() << c.why << ": the statement must fail";
        } catch (const DatabaseError &e) {
            thrown = e.message();
        }
        EXPECT_TRUE(thrown.contains(QLatin1String(c.says))) << c.why << ": " << thrown.toStdString();
        const std::vector<QJsonObject> found = recordsOf(c.sql);
        // One record for the one attempt: a failure is neither missing nor recorded a second time.
        ASSERT_EQ(found.size(), 1u) << c.why;
        EXPECT_EQ(found.front().value(QStringLiteral("error")).toString(), thrown) << c.why;
        // Null and not 0: zero would say that the statement ran and touched nothing.
        EXPECT_TRUE(found.front().value(QStringLiteral("rows")).isNull()) << c.why;
    }
}

TEST_F(StatementTrace, EveryConnectionAppendsToTheOneFile)
{
    {
        // A line from an earlier run has to be there before the first connection opens the trace;
        // the end of the block closes the file, which flushes it.
        QFile earlier(tracePath);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("{\"earlier\":true}\n");
    }
    ConnectionModule module(settings());
    const QString own = QStringLiteral("SELECT 'propria' FROM DUAL");
    const QString lent = QStringLiteral("SELECT 'emprestada' FROM DUAL");
    {
        Query q;
        q.setSqlText(own);
        q.open();
    }
    test::HostConnection host(copy.folder());
    Database hosts(QStringLiteral("Da_Host"));
    // The second connection belongs to the host and is only lent to `hosts`, under an alias of its
    // own; its statements must reach the same file as the module's.
    hosts.adopt(host.handle());
    {
        Query q(QStringLiteral("Da_Host"));
        q.setSqlText(lent);
        q.open();
    }
    // Handed back once the query on it is gone, which the block above sees to.
    hosts.release();

    const std::vector<QJsonObject> all = records();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(all.front().value(QStringLiteral("earlier")).toBool()) << "the file is appended, never truncated";
    std::vector<QString> ours;
    for (const QJsonObject &r : all) {
        const QString sql = r.value(QStringLiteral("sql")).toString();
        // Connecting leaves records of its own, such as SET ROLE, so only the two marked
        // statements are compared, in file order.
        if (sql == own || sql == lent)
            ours.push_back(sql);
    }
    EXPECT_EQ(ours, (std::vector<QString>{own, lent}));
}

TEST_F(StatementTrace, TheEnvironmentOverridesTheSetting)
{
    const QString fromSettings = QDir(dir.path()).filePath(QStringLiteral("das-configuracoes.jsonl"));
    {
        QFile config(configPath);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[connection]\nsql_trace=" + fromSettings.toUtf8() + "\n");
        config.close();
        // Owner-only, since a settings file that others can write is refused.
        ASSERT_TRUE(config.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const QString marker = QStringLiteral("SELECT 'marca' FROM DUAL");
    // Makes a new module on each call, because the change of target is expected to take effect
    // with the next connection.
    const auto traceOne = [&] {
        ConnectionModule module(settings());
        Query q;
        q.setSqlText(marker);
        q.open();
    };

    traceOne();
    EXPECT_EQ(recordsOf(marker).size(), 1u) << "ROMANEIO_SQL_TRACE names the file";
    EXPECT_FALSE(QFile::exists(fromSettings)) << "the setting gives way to the environment";

    qunsetenv("ROMANEIO_SQL_TRACE");
    traceOne();
    // The old file still holds the one record from the first call: the second went elsewhere.
    EXPECT_EQ(recordsOf(marker).size(), 1u) << "a connection made after the change follows it";
    size_t inSettingsFile = 0;
    for (const QJsonObject &r : records(fromSettings))
        inSettingsFile += r.value(QStringLiteral("sql")).toString() == marker ? 1 : 0;
    EXPECT_EQ(inSettingsFile, 1u) << "without the variable, sql_trace of the settings names the file";
}

// A trace file that cannot be opened is said once, on the standard error,
// and stops no statement. It is never written through a link, which would
// append to a file of whoever planted it, nor onto anything but a regular
// file: a FIFO without a reader would hold the process for ever.
TEST_F(StatementTrace, ATraceThatCannotBeOpenedOrIsNoPlainFileIsSaidOnStderrAndStopsNoStatement)
{
    const QString victim = QDir(dir.path()).filePath(QStringLiteral("alheio.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intocado\n");
    }
    const auto at = [this](const char *name) { return QDir(dir.path()).filePath(QLatin1String(name)); };
    // One link leads to a file that exists, the other to sumiu.jsonl, which does not. The second
    // matters because an open that creates files would follow it and make its target.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(at("link.jsonl")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(at("sumiu.jsonl")).constData(),
                        QFile::encodeName(at("pendente.jsonl")).constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo.jsonl")).constData(), 0600), 0);
    struct Case
    {
        const char *what;
        QString path;
        QString says;
    };
    // The first text is taken from the system through ENOENT, so the test does not depend on the
    // language of its messages.
    const Case cases[] = {
        {"a missing folder", at("nao-existe/trace.jsonl"), qt_error_string(ENOENT)},
        {"a link to another file", at("link.jsonl"), QStringLiteral("symbolic link")},
        {"a dangling link", at("pendente.jsonl"), QStringLiteral("symbolic link")},
        {"a FIFO without a reader", at("fifo.jsonl"), QStringLiteral("not a regular file")},
        {"a device", QStringLiteral("/dev/null"), QStringLiteral("not a regular file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("ROMANEIO_SQL_TRACE", c.path.toUtf8());
        // Begins before the first connection, so that a message said while connecting is caught;
        // text() ends it below.
        StderrCapture stderrOf;
        // Two connections in turn on the same bad path, so that a message repeated per connection
        // would show.
        for (int connection = 0; connection < 2; ++connection) {
            ConnectionModule module(settings());
            Query q;
            q.setSqlText(QStringLiteral("SELECT 'segue' FROM DUAL"));
            q.open();
            // The row proves that the statement ran as usual without a trace.
            EXPECT_EQ(q.field(0).asString(), QStringLiteral("segue"));
        }
        const QStringList said = stderrOf.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList aboutTheTrace;
        for (const QString &line : said) {
            // Other output may be on the standard error too; only lines naming this path count.
            if (line.contains(c.path))
                aboutTheTrace.append(line);
        }
        ASSERT_EQ(aboutTheTrace.size(), 1) << "said once, not once per connection: " << said.join(u'|').toStdString();
        EXPECT_TRUE(aboutTheTrace.front().contains(c.says)) << aboutTheTrace.front().toStdString();
        // No trace between the cases, so that each path is new to the sink.
        qputenv("ROMANEIO_SQL_TRACE", QByteArray());
        // Applies the empty variable at once instead of waiting for the next connection.
        data::detail::followTraceSetting();
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("intocado\n")) << "nothing appended through the link";
    EXPECT_FALSE(QFile::exists(at("sumiu.jsonl"))) << "a dangling link creates no file";
    EXPECT_FALSE(QFile::exists(at("nao-existe/trace.jsonl")));
    struct stat st;
    // lstat() reads the entry without opening it; opening a FIFO that has no writer could block
    // the test.
    ASSERT_EQ(::lstat(QFile::encodeName(at("fifo.jsonl")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left a FIFO";
}

// A statement only prepared (the plant's check) is recorded as such: the
// text the server parsed, no rows, and the server's refusal when it fails.
TEST_F(StatementTrace, APreparedStatementIsRecordedAsPreparedAndNeverRun)
{
    ConnectionModule module(settings());
    exec(kTraceTable);
    {
        Query q;
        q.setSqlText(kTraceInsert);
        q.prepare();
        Query missing;
        missing.setSqlText(QStringLiteral("SELECT * FROM VELOR_PCP.NAO_EXISTE"));
        EXPECT_THROW(missing.prepare(), DatabaseError);
    }
    Query count;
    count.setSqlText(QStringLiteral("SELECT COUNT(*) FROM T_TRACE"));
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), 0) << "prepared, never run";
    count.close();

    const std::vector<QJsonObject> insert = recordsOf(kTraceInsert);
    ASSERT_EQ(insert.size(), 1u);
    EXPECT_TRUE(insert.front().value(QStringLiteral("prepared")).toBool());
    EXPECT_TRUE(insert.front().value(QStringLiteral("rows")).isNull());
    EXPECT_TRUE(insert.front().value(QStringLiteral("error")).isNull());
    // The marker's form is checked for the embedded backend only; the text handed over by another
    // is left open here.
    if (test::backend() == test::Backend::Embedded) {
        EXPECT_TRUE(insert.front().value(QStringLiteral("sent")).toString().contains(QLatin1String("?1")));
    }
    const std::vector<QJsonObject> refused = recordsOf(QStringLiteral("SELECT * FROM VELOR_PCP.NAO_EXISTE"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused.front().value(QStringLiteral("prepared")).toBool());
    EXPECT_TRUE(refused.front().value(QStringLiteral("error")).toString().contains(QLatin1String("ORA-00942")));
    // The member is absent from a statement that ran, not false, so a reader of the trace can test
    // for its presence.
    for (const QJsonObject &r : recordsOf(QStringLiteral("SELECT COUNT(*) FROM T_TRACE")))
        EXPECT_FALSE(r.contains(QStringLiteral("prepared"))) << "a statement that ran is no prepared one";
}
