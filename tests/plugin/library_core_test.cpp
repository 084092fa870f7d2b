// The library's own pieces below the C interface: the clock check and the
// localizer that the data module loads from beside the executable.
#include "clock_check.h"
#include "datamodule_library.h"
#include "localizer.h"

#include <romaneio/data/database.h>
#include <romaneio/forms/language_dispatcher.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace romaneio::library;

namespace {

// ---- clock check ---------------------------------------------------------

struct ClockCase
{
    const char *name;
    // Offset from the whole second of the local clock, not from its milliseconds: with localMs 999
    // and an offset of -3 h, the real gap is 3 h 0.999 s.
    qint64 serverMinusLocalMs;  // server ahead when positive
    // Becomes the millisecond part of a QTime, so it must stay within 0 to 999.
    int localMs;                // milliseconds of the local clock's second
    bool refused;
};

class ClockCheck : public ::testing::TestWithParam<ClockCase>
{
};

TEST_P(ClockCheck, RefusesOnlyBeyondThreeHours)
{
    const ClockCase c = GetParam();
    // The server reads to the second; the local clock has milliseconds.
    const QDateTime local = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0, c.localMs));
    // The server time is built from this truncated second, as a server without milliseconds would
    // report it. For server_3h_behind_local_999ms the server reads 09:00:00 and the local clock
    // 12:00:00.999; the raw gap exceeds the tolerance by 999 ms, yet the check must accept it. One
    // whole second more, 08:59:59 against 12:00:00.500, must be refused.
    const QDateTime localSecond = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0));
    const QDateTime server = localSecond.addMSecs(c.serverMinusLocalMs);
    EXPECT_EQ(clocksTooFarApart(server, local), c.refused);
}

// The last argument names each test after its case; googletest needs these names unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockCheck,
    ::testing::Values(
        ClockCase{"same_time", 0, 0, false},
        ClockCase{"server_exactly_3h_ahead", kClockToleranceMs, 0, false},
        ClockCase{"server_exactly_3h_behind", -kClockToleranceMs, 0, false},
        // The server lost the milliseconds of the local clock's second: still exactly 3 hours.
        ClockCase{"server_3h_behind_local_999ms", -kClockToleranceMs, 999, false},
        ClockCase{"server_3h_ahead_local_999ms", kClockToleranceMs, 999, false},
        ClockCase{"server_1s_past_3h_ahead", kClockToleranceMs + 1000, 0, true},
        ClockCase{"server_1s_past_3h_behind", -kClockToleranceMs - 1000, 500, true},
        ClockCase{"two_days_behind", -2 * 24 * 3600 * 1000LL, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClockCheckTest, CrossesMidnightAndDaylightFree)
{
    // UTC instants: no daylight-saving gap can fake a difference.
    const QDateTime local(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC);
    // 23:30 plus three hours is 02:30 on 1 January 2027, so the date and the year change while the
    // gap stays exactly at the limit; one second more is refused.
    EXPECT_FALSE(clocksTooFarApart(local.addSecs(3 * 3600), local));
    EXPECT_TRUE(clocksTooFarApart(local.addSecs(3 * 3600 + 1), local));
}

// ---- localizer -----------------------------------------------------------

void writeFile(const QString &path, const QByteArray &text)
{
    // A failed ASSERT leaves only this helper, not the calling test. Truncate lets a later call
    // replace a longer earlier text, and the destructor of f closes and flushes the file before
    // the caller reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Looks a text up as Qt's widgets do, through the installed translators; without a match it
// returns the source text itself.
QString qtText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

TEST(LocalizerTest, ActiveLanguageTranslatesQtsOwnTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.ini"));
    // The doubled backslash puts a backslash and an n into the file; the localizer must turn them
    // into a real line break, as the Select All check expects.
    writeFile(path, "; grid texts\n"
                    "[Português]\nQLineEdit::&Copy=&Copiar\n"
                    "[Español]\nQLineEdit::&Copy=&Copiar (es)\nQLineEdit::Select All=Seleccionar todo\\ntodo\n");
    Localizer localizer;
    localizer.loadFromFile(path);
    EXPECT_EQ(localizer.languages(), (QStringList{QStringLiteral("Português"), QStringLiteral("Español")}));

    // The index follows the order of the sections, so 1 is Español. It is kept while inactive and
    // takes effect at setActive(true).
    localizer.setLanguageIndex(1);
    EXPECT_EQ(qtText("QLineEdit", "&Copy"), QStringLiteral("&Copy")) << "inactive: no effect";
    localizer.setActive(true);
    EXPECT_EQ(qtText("QLineEdit", "&Copy"), QStringLiteral("&Copiar (es)"));
    EXPECT_EQ(qtText("QLineEdit", "Select All"), QStringLiteral("Seleccionar todo\ntodo"));
    EXPECT_EQ(qtText("QLineEdit", "&Paste"), QStringLiteral("&Paste")) << "texts the file lacks stay built-in";
    // Changing the index while active switches the texts at once, with no new setActive call.
    localizer.setLanguageIndex(0);
    EXPECT_EQ(qtText("QLineEdit", "&Copy"), QStringLiteral("&Copiar"));
    localizer.setActive(false);
    EXPECT_EQ(qtText("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
}

TEST(LocalizerTest, BadFilesRaiseNamedErrors)
{
    QTemporaryDir dir;
    Localizer localizer;
    // A folder where the file should be cannot be read as one.
    EXPECT_THROW(localizer.loadFromFile(dir.path()), LocalizerError);
    const QString keyBeforeSection = dir.filePath(QStringLiteral("a.ini"));
    writeFile(keyBeforeSection, "QLineEdit::&Copy=&Copiar\n[Español]\n");
    // A plain EXPECT_THROW could not look at the message, which must give the line of the stray
    // key, here the first.
    try {
        localizer.loadFromFile(keyBeforeSection);
        FAIL() << "a key outside any language was accepted";
    } catch (const LocalizerError &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("linha 1")), -1) << e.what();
    }
}

// ---- the data module's start-up -----------------------------------------

// The translation file lives beside the executable of the process: here, the
// test binary. Each test puts it there and takes it away.
class DataModuleStartup : public ::testing::Test
{
protected:
    // Runs after the test body, when its module is already destroyed. A file left here would be
    // loaded by the next module built in this process.
    void TearDown() override { QFile::remove(TDataModule_Library::localizerFilePath()); }
};

TEST_F(DataModuleStartup, NoFileKeepsBuiltInTexts)
{
    QFile::remove(TDataModule_Library::localizerFilePath());
    TDataModule_Library module;
    EXPECT_FALSE(module.cxLocalizer().isActive());
    EXPECT_FALSE(module.Database1().connected());
    EXPECT_EQ(module.siLangDispatcher_Main().activeLanguage(), 1);
    // While the module lives, its own dispatcher is the one that main() hands out.
    EXPECT_EQ(romaneio::forms::LanguageDispatcher::main(), &module.siLangDispatcher_Main());
}

TEST_F(DataModuleStartup, PicksTheSecondLanguageOrTheOnlyOne)
{
    const struct
    {
        const char *file;
        const char *expected;
    } cases[] = {
        {"[A]\nQLineEdit::&Copy=a\n[B]\nQLineEdit::&Copy=b\n[C]\nQLineEdit::&Copy=c\n", "b"},
        {"[Only]\nQLineEdit::&Copy=only\n", "only"},
    };
    // Each module is destroyed at the end of its round, before the next file is written, so every
    // round starts up afresh. Three languages select the second, "b"; a single one selects itself.
    for (const auto &c : cases) {
        writeFile(TDataModule_Library::localizerFilePath(), c.file);
        TDataModule_Library module;
        EXPECT_TRUE(module.cxLocalizer().isActive());
        EXPECT_EQ(qtText("QLineEdit", "&Copy"), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(qtText("QLineEdit", "&Copy"), QStringLiteral("&Copy")) << "freed with the module";
}

TEST_F(DataModuleStartup, UnreadableFileShowsItsErrorAndStartUpGoesOn)
{
    writeFile(TDataModule_Library::localizerFilePath(), "[Español]\nnot a key value line\n");
    QString shown;
    // Must be queued before the module is built: the constructor shows a modal box, and only the
    // box's own event loop runs this timer. Closing the box lets the constructor go on; left open,
    // it would block the test. If no box appears, shown stays empty and the first check fails.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
        }
    });
    TDataModule_Library module;
    EXPECT_NE(shown.indexOf(QStringLiteral("traducaodevexpress.ini")), -1) << qPrintable(shown);
    EXPECT_FALSE(module.cxLocalizer().isActive());
    // The alias is set even though the translation file failed, which shows that the rest of the
    // start-up ran.
    EXPECT_EQ(module.Database1().aliasName().compare(QStringLiteral("Data_Base"), Qt::CaseInsensitive), 0);
}

} // namespace
