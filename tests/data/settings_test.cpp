// Deployment settings of the library's own connection: config file, the
// environment over it, and a file that exposes a password.
#include "romaneio/data/connection_module.h"
#include "romaneio/data/settings.h"

#include <romaneio/common/ini_file.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using romaneio::data::ConnectionSettings;
using romaneio::data::readConnectionSettings;
using romaneio::data::SettingsError;

namespace {

// Every variable that a test here sets is in this list, because the fixture clears and restores
// exactly these. One left out would leak from the user's environment into a test, or from one test
// into the next.
const char *const kVars[] = {"ROMANEIO_CONFIG", "ROMANEIO_SERVER_NAME", "ROMANEIO_USER_NAME", "ROMANEIO_PASSWORD",
                             "ROMANEIO_ROLE_PASSWORD", "ROMANEIO_DRIVER"};

// Gives each test an empty folder and an environment without the listed variables, and puts the
// caller's environment back afterwards. ROMANEIO_CONFIG points at a file that does not exist until
// writeConfig() makes it, so a settings file of the user running the tests is not read.
class DeploymentSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *v : kVars) {
            // qgetenv() returns an empty array both for an unset variable and for an empty one, so
            // the flag is kept beside the value; TearDown needs it to choose between setting and
            // unsetting.
            saved.append(qgetenv(v));
            wasSet.append(qEnvironmentVariableIsSet(v));
            qunsetenv(v);
        }
        path = QDir(dir.path()).filePath(QStringLiteral("romaneio.conf"));
        qputenv("ROMANEIO_CONFIG", path.toUtf8());
    }
    void TearDown() override
    {
        for (int i = 0; i < int(std::size(kVars)); ++i) {
            if (wasSet.at(i))
                qputenv(kVars[i], saved.at(i));
            else
                qunsetenv(kVars[i]);
        }
    }
    // Replaces the whole file and then sets its mode explicitly, since a new file's mode depends
    // on the umask and a truncated one keeps its old mode. The mode should keep the owner's write
    // bit, or the next call could not open the file again. A failed ASSERT here only leaves this
    // helper, not the test that called it.
    void writeConfig(const QByteArray &body, QFileDevice::Permissions perms)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
        f.close();
        ASSERT_TRUE(f.setPermissions(perms));
    }

    QTemporaryDir dir;
    QString path;
    QList<QByteArray> saved;
    QList<bool> wasSet;
};

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

TEST_F(DeploymentSettings, ReadsTheOwnersFileAndTheEnvironmentWins)
{
    writeConfig("[connection]\nserver_name=/srv/planta\nuser_name=velor\npassword=s3nha\nrole_password=papel\n",
                kOwnerOnly);
    ConnectionSettings s = readConnectionSettings();
    EXPECT_EQ(s.serverName, QStringLiteral("/srv/planta"));
    EXPECT_EQ(s.userName, QStringLiteral("velor"));
    EXPECT_EQ(s.password, QStringLiteral("s3nha"));
    EXPECT_EQ(s.rolePassword, QStringLiteral("papel"));

    // Only two of the four values are overridden, which shows that the environment wins key by
    // key: userName still comes from the file.
    qputenv("ROMANEIO_PASSWORD", "da-variavel");
    qputenv("ROMANEIO_SERVER_NAME", "/outra");
    s = readConnectionSettings();
    EXPECT_EQ(s.password, QStringLiteral("da-variavel"));
    EXPECT_EQ(s.serverName, QStringLiteral("/outra"));
    EXPECT_EQ(s.userName, QStringLiteral("velor"));
}

TEST_F(DeploymentSettings, AFileExposingAPasswordIsRefused)
{
    // The outcome depends on body and mode together: a password key with a read bit for group or
    // others is refused, the same bits over server_name alone are not.
    struct Case { const char *why; QByteArray body; QFileDevice::Permissions perms; bool refused; };
    const Case cases[] = {
        {"password readable by others", "[connection]\npassword=s3nha\n", kOwnerOnly | QFileDevice::ReadOther, true},
        {"role password readable by the group", "[connection]\nrole_password=papel\n",
         kOwnerOnly | QFileDevice::ReadGroup, true},
        {"no secret in a shared file", "[connection]\nserver_name=/srv/planta\n",
         kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
        {"owner only", "[connection]\npassword=s3nha\n", kOwnerOnly, false},
    };
    for (const Case &c : cases) {
        writeConfig(c.body, c.perms);
        if (!c.refused) {
            EXPECT_NO_THROW(readConnectionSettings()) << c.why;
            continue;
        }
        try {
            readConnectionSettings();
            ADD_FAILURE() << c.why << ": must be refused";
        } catch (const SettingsError &e) {
            EXPECT_TRUE(e.message().contains(path)) << c.why;
            EXPECT_FALSE(e.message().contains(QLatin1String("s3nha"))) << "the secret is never shown";
            EXPECT_FALSE(e.message().contains(QLatin1String("papel"))) << "the secret is never shown";
        }
    }
}

// The checks hold whatever the path's spelling: a link in the user's own
// private folder to a file in a folder others can change is that file, and
// a file of another user's is refused even to root.
TEST_F(DeploymentSettings, TheFileAPathResolvesToIsJudgedWithEveryFolderAboveIt)
{
    QDir(dir.path()).mkpath(QStringLiteral("private/shared"));
    const QString privateFolder = QDir(dir.path()).filePath(QStringLiteral("private"));
    const QString sharedFolder = QDir(privateFolder).filePath(QStringLiteral("shared"));
    const QString real = QDir(sharedFolder).filePath(QStringLiteral("romaneio.conf"));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[connection]\npassword=s3nha\n");
        f.close();
        // Mode 0600 on the file itself leaves the folder above it as the only thing that can be
        // refused.
        ASSERT_TRUE(f.setPermissions(kOwnerOnly));
    }
    // The link lies in the folder of mode 0700 and the file one level below, so a look at the
    // link's own folder alone would find nothing wrong.
    const QString link = QDir(privateFolder).filePath(QStringLiteral("link.conf"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(QFile::setPermissions(privateFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner));
    qputenv("ROMANEIO_CONFIG", link.toUtf8());
    const auto refusal = [] {
        try {
            readConnectionSettings();
        } catch (const SettingsError &e) {
            return e.message();
        }
        return QString();
    };
    const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(sharedFolder, everyone));
    QString why = refusal();
    // The path handed over is that of the link, which does not contain the shared folder's name;
    // finding it in the message proves that the link was resolved first.
    EXPECT_TRUE(why.contains(sharedFolder) && why.contains(QLatin1String("chmod go-w"))) << why.toStdString();

    // The same file in a private folder is read, through the link too.
    ASSERT_TRUE(QFile::setPermissions(sharedFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner));
    EXPECT_TRUE(refusal().isEmpty()) << refusal().toStdString();

    // Another user's file, where this process may give one away (as root).
    if (::chown(QFile::encodeName(real).constData(), 65534, 65534) == 0) {
        // The file keeps mode 0600 and its folder is private by now, so the owner is the only
        // ground left for a refusal. Without the right to give files away, chown() fails and this
        // part is passed over.
        why = refusal();
        EXPECT_TRUE(why.contains(QLatin1String("belongs to another user"))) << why.toStdString();
    }
}

// Values the programs could not use as written are refused where they are
// read: bytes that are no UTF-8 (all would read as U+FFFD, so "senha\xe7"
// and "senha\xe3" would be one password), and a role password holding a
// double quote, which no session could send.
TEST_F(DeploymentSettings, ValuesThatWouldReadOtherwiseAreRefused)
{
    struct Case
    {
        const char *why;
        QByteArray file;
        const char *variable;
        QByteArray value;
        const char *says;
    };
    // In the file the role password is written quoted, with a backslash before the inner quote,
    // and reads as pa"pel; the variable carries the same text without any quoting. The byte 0xe7
    // would need two continuation bytes after it, and 0xff does not occur in UTF-8 at all.
    const Case cases[] = {
        {"a password in the file that is no UTF-8", "[connection]\npassword=senha\xe7\n", nullptr, {},
         "not UTF-8"},
        {"a password in the environment that is no UTF-8", "[connection]\n", "ROMANEIO_PASSWORD", "senha\xff",
         "ROMANEIO_PASSWORD is not UTF-8"},
        {"a role password with a double quote", "[connection]\nrole_password=\"pa\\\"pel\"\n", nullptr, {},
         "role password"},
        {"a role password with a double quote, from the environment", "[connection]\n", "ROMANEIO_ROLE_PASSWORD",
         "pa\"pel", "role password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        writeConfig(c.file, kOwnerOnly);
        if (c.variable)
            qputenv(c.variable, c.value);
        try {
            readConnectionSettings();
            ADD_FAILURE() << "must be refused";
        } catch (const SettingsError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << e.message().toStdString();
            // Looking for the tail "pel" also catches a message that shows just the part after the
            // double quote.
            EXPECT_FALSE(e.message().contains(QLatin1String("pel"))) << "the secret is never shown";
        }
        if (c.variable)
            qunsetenv(c.variable);
    }
}

TEST_F(DeploymentSettings, AFileOrFolderOthersCanChangeIsRefused)
{
    const QFileDevice::Permissions folderOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    struct Case { const char *why; QByteArray body; QFileDevice::Permissions file, folder; const char *says; };
    // The first two cases loosen only the file, the last two only the folder, and `says` tells
    // which of the two was named. Unlike the read bits, a write bit is refused even without a
    // password in the file.
    const Case cases[] = {
        {"file writable by the group", "[connection]\npassword=s3nha\n", kOwnerOnly | QFileDevice::WriteGroup,
         folderOwnerOnly, "settings file"},
        {"file writable by others, no secret in it", "[connection]\nserver_name=/srv/planta\n",
         kOwnerOnly | QFileDevice::ReadOther | QFileDevice::WriteOther, folderOwnerOnly, "settings file"},
        {"folder writable by the group", "[connection]\npassword=s3nha\n", kOwnerOnly,
         folderOwnerOnly | QFileDevice::WriteGroup | QFileDevice::ExeGroup, "folder"},
        {"folder writable by others", "[connection]\nserver_name=/srv/planta\n", kOwnerOnly,
         folderOwnerOnly | QFileDevice::WriteOther | QFileDevice::ExeOther, "folder"},
    };
    for (const Case &c : cases) {
        writeConfig(c.body, c.file);
        ASSERT_TRUE(QFile::setPermissions(dir.path(), c.folder));
        try {
            readConnectionSettings();
            ADD_FAILURE() << c.why << ": must be refused";
        } catch (const SettingsError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << c.why << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("chmod"))) << c.why;
            EXPECT_FALSE(e.message().contains(QLatin1String("s3nha"))) << "the secret is never shown";
        }
        // The folder goes back to 0700 before the next case, which would otherwise be judged by
        // this one's folder mode.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), folderOwnerOnly));
    }
    // The owner's own file in the owner's own folder is read.
    writeConfig("[connection]\npassword=s3nha\n", kOwnerOnly);
    EXPECT_EQ(readConnectionSettings().password, QStringLiteral("s3nha"));
}

TEST_F(DeploymentSettings, DriverDefaultsToTheEmbeddedServerAndRejectsUnknownOnes)
{
    EXPECT_EQ(readConnectionSettings().driver, QStringLiteral("sqlite"));
    qputenv("ROMANEIO_DRIVER", "ODBC");
    EXPECT_EQ(readConnectionSettings().driver, QStringLiteral("odbc"));
    qputenv("ROMANEIO_DRIVER", "oracle8");
    // A misspelt driver must not fall back to the default, which would quietly connect to a
    // different kind of server.
    EXPECT_THROW(readConnectionSettings(), SettingsError);
    qunsetenv("ROMANEIO_DRIVER");
}

TEST_F(DeploymentSettings, NoFileLeavesTheEnvironmentAlone)
{
    qputenv("ROMANEIO_USER_NAME", "so_ambiente");
    // A missing settings file is no error, unlike one that is refused: the values then come from
    // the environment alone.
    const ConnectionSettings s = readConnectionSettings();
    EXPECT_EQ(s.userName, QStringLiteral("so_ambiente"));
    EXPECT_TRUE(s.password.isEmpty()) << "nothing is compiled in";
    EXPECT_TRUE(s.rolePassword.isEmpty());
}

TEST_F(DeploymentSettings, RefusedFileStopsTheOwnConnectWithItsReason)
{
    writeConfig("[connection]\nserver_name=/srv/planta\npassword=s3nha\n", kOwnerOnly | QFileDevice::ReadOther);
    // The constructor must not throw; the reason is kept in settingsError(), and the failure
    // surfaces when open() is called.
    romaneio::data::ConnectionModule module;   // start-up goes on
    EXPECT_FALSE(module.settingsError().isEmpty());
    EXPECT_EQ(module.Database1().paramValue(QStringLiteral("PASSWORD")), QString()) << "nothing of the file is used";
    try {
        module.Database1().open();
        FAIL() << "the connect must fail";
    } catch (const romaneio::data::DatabaseError &e) {
        EXPECT_EQ(e.message(), module.settingsError());
        EXPECT_FALSE(e.message().contains(QLatin1String("s3nha")));
    }
    EXPECT_FALSE(module.Database1().connected());
}

// Values come back as they were written: what QSettings would split at ","
// or cut at ";" included, and blanks at the ends kept when quoted.
TEST_F(DeploymentSettings, ValuesWrittenByTheWriterReadBackUnchanged)
{
    using romaneio::common::iniValue;
    // Several of these would trip a simpler reader. The value ending in a backslash is one: in
    // front of a closing quote that backslash would be taken for an escape unless the writer
    // doubles it. The value in quotes must keep them as part of itself.
    const QString values[] = {
        QStringLiteral("s3nha"),
        QStringLiteral("a,b,c"),
        QStringLiteral("antes;depois"),
        QStringLiteral("chave=valor=mais"),
        QStringLiteral("meio\"aspas"),
        QStringLiteral("\"entre aspas\""),
        QStringLiteral("  brancos nas pontas  "),
        QStringLiteral("barra\\invertida\\"),
        QStringLiteral("\\\""),
        QStringLiteral("# não é comentário"),
        QStringLiteral("; nem este"),
        QStringLiteral("@Variant(x)"),
        QStringLiteral("DSN=planta; UID = {a;b}}c}"),
        QStringLiteral("tab\tno meio"),
    };
    for (const QString &v : values) {
        SCOPED_TRACE(v.toStdString());
        // A role password takes no double quote (no session could send it).
        const QString role = v.contains(QLatin1Char('"')) ? QStringLiteral("papel") : v;
        // The blanks around the last equals sign and at the line's end lie outside the quotes and
        // must not become part of the value. arg() with two strings fills both places in one pass,
        // so an inserted value is not searched for further markers.
        writeConfig(QStringLiteral("[connection]\nserver_name=%1\npassword=%1\nrole_password = %2 \n")
                        .arg(iniValue(v), iniValue(role))
                        .toUtf8(),
                    kOwnerOnly);
        const ConnectionSettings s = readConnectionSettings();
        EXPECT_EQ(s.serverName, v);
        EXPECT_EQ(s.password, v);
        EXPECT_EQ(s.rolePassword, role);
    }
    // As a user types it, unquoted: whole after the first "=", ends trimmed.
    writeConfig("[connection]\npassword = a,b;c=d \"e\" \n", kOwnerOnly);
    // The quotes around e stay, since only a value that begins with a quote is read as quoted.
    EXPECT_EQ(readConnectionSettings().password, QStringLiteral("a,b;c=d \"e\""));
}

TEST_F(DeploymentSettings, AQuoteNotClosedIsRefusedNamingTheKeyAndLine)
{
    // The three are a quote with no end, text after the closing quote, and a last quote that the
    // backslash turns into part of the value, so that none closes it.
    for (const QByteArray &value : {QByteArray("\"s3nha"), QByteArray("\"s3nha\" resto"), QByteArray("\"s3nha\\\"")}) {
        SCOPED_TRACE(value.constData());
        writeConfig("[connection]\nuser_name=velor\npassword=" + value + "\n", kOwnerOnly);
        try {
            readConnectionSettings();
            ADD_FAILURE() << "must be refused";
        } catch (const SettingsError &e) {
            EXPECT_TRUE(e.message().contains(path + QStringLiteral(":3: the value of password"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String("s3nha"))) << "the secret is never shown";
        }
    }
}

// What a reader would pass over in silence is a warning naming the file and
// the line; the sections of the file's other reader are left to it.
TEST(IniFile, WarnsOfRepeatedAndUnknownKeysWithTheirLine)
{
    // The first part gives the sections of this reader with their known keys, the second the names
    // of sections that belong to another reader.
    const romaneio::common::IniReaders readers{{{QStringLiteral("connection"), {QStringLiteral("password")}}},
                                               {QStringLiteral("host")}};
    const QByteArray text = "; deployment\n"            // 1
                            "solto=1\n"                  // 2
                            "[connection]\n"             // 3
                            "password=primeira\n"        // 4
                            "pasword=erro\n"             // 5
                            "password=segunda\n"         // 6
                            "linha sem igual\n"          // 7
                            "[host]\n"                   // 8
                            "company=1\n"                // 9
                            "company=2\n"                // 10
                            "[conexao]\n"                // 11
                            "password=x\n";              // 12
    // parseIni() takes the bytes themselves; the path labels the messages, and no file of that
    // name has to exist.
    const romaneio::common::IniFile f = romaneio::common::parseIni(text, QStringLiteral("/etc/r.conf"), readers);
    EXPECT_TRUE(f.error.isEmpty());
    EXPECT_EQ(f.warnings, (QStringList{
                              QStringLiteral("/etc/r.conf:2: solto outside any section: ignored"),
                              QStringLiteral("/etc/r.conf:5: unknown key pasword in [connection]: ignored"),
                              QStringLiteral("/etc/r.conf:6: password in [connection] given again (first on line 4): "
                                             "this value counts"),
                              QStringLiteral("/etc/r.conf:7: not a section, a key=value or a comment: ignored"),
                              QStringLiteral("/etc/r.conf:11: unknown section [conexao]: its keys are not read"),
                          }));
    EXPECT_EQ(f.value(QStringLiteral("connection"), QStringLiteral("password")), QStringLiteral("segunda"));
    EXPECT_EQ(f.line(QStringLiteral("connection"), QStringLiteral("password")), 6);
    EXPECT_EQ(f.value(QStringLiteral("host"), QStringLiteral("company")), QStringLiteral("2"));
}
