// TNumEdit on real key, focus and mouse events, under the locale each case
// names.
#include <romaneio/forms/tnumedit.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "qt_printers.h"

#include <memory>

using romaneio::forms::TNumEdit;

namespace {

// The default locale is shared by the whole process, so the destructor puts it back for the next
// case. QLocale() copies the default before the constructor body replaces it.
class LocaleScope
{
public:
    explicit LocaleScope(const char *name) : m_saved(QLocale()) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// A window with the edit under test between two plain fields, shown and active.
struct Screen
{
    QWidget window;
    QLineEdit *before = nullptr;
    TNumEdit *edit = nullptr;
    QLineEdit *after = nullptr;

    Screen()
    {
        auto *row = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        // Leaves room for the texts typed in the tests, since the edit refuses digits once its
        // width is full.
        edit->setMinimumWidth(160);
        after = new QLineEdit(&window);
        row->addWidget(before);
        row->addWidget(edit);
        row->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Takes the initial focus away from the edit, so a test decides when and how the edit is
        // entered.
        before->setFocus();
    }

    // Enters the edit as the Tab key would. Entry rewrites the text and selects it, and
    // processEvents lets events posted by the focus change finish before the test goes on.
    void focusEdit()
    {
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    // Puts the caret at `caret` with nothing selected.
    void place(const QString &text, int caret)
    {
        // The focus has to come first. Entering later would rewrite the text, with 12 becoming
        // 12,00, and select it, so the caret set below would be lost.
        focusEdit();
        edit->setText(text);
        edit->deselect();
        edit->setCursorPosition(caret);
    }
};


// Sends one key click per character, in order, so a key meets the text left by the one before.
// toLatin1 limits the keys to Latin-1 characters.
void type(QWidget *w, const QString &keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else
            QTest::keyClick(w, c.toLatin1());
    }
}

} // namespace

// --- Value read from the text -------------------------------------------------

struct ValueCase
{
    const char *name;
    const char *locale;
    const char *text;
    double value;
};

class NumEditValue : public ::testing::TestWithParam<ValueCase>
{
};

// The edit needs no window or focus, since value reads the text as it stands. The object name
// matters for one row: the text NumEdit1 equals it and must read 0, where skipping the letters
// would leave 1.
TEST_P(NumEditValue, ParsesTheRawText)
{
    const ValueCase &c = GetParam();
    LocaleScope locale(c.locale);
    TNumEdit edit;
    edit.setObjectName(QStringLiteral("NumEdit1"));
    edit.setText(QString::fromUtf8(c.text));
    EXPECT_DOUBLE_EQ(edit.value(), c.value) << c.text;
}

// The rows fix the reading rule: digits count, the first decimal separator starts the fraction,
// and other characters are skipped. In pt_BR, 1,2,3 gives 1.23 because the second comma is
// dropped. In en_US the comma is no decimal separator, so 12,5 gives 125. A minus negates only as
// the very first character: with a space before it, -3 reads as 3.
INSTANTIATE_TEST_SUITE_P(
    Readings, NumEditValue,
    ::testing::Values(
        ValueCase{"empty", "pt_BR", "", 0},
        ValueCase{"minusAlone", "pt_BR", "-", 0},
        ValueCase{"thousandsSkipped", "pt_BR", "1.234,56", 1234.56},
        ValueCase{"leadingMinusNegates", "pt_BR", "-12,5", -12.5},
        ValueCase{"trailingMinusIgnored", "pt_BR", "12-", 12},
        ValueCase{"onlyFirstSeparatorCounts", "pt_BR", "1,2,3", 1.23},
        ValueCase{"noIntegerPart", "pt_BR", ",5", 0.5},
        ValueCase{"separatorWithoutDecimals", "pt_BR", "12,", 12},
        ValueCase{"lettersAndSpacesSkipped", "pt_BR", " a1b2 ", 12},
        ValueCase{"minusAfterSpaceIgnored", "pt_BR", " -3", 3},
        ValueCase{"textEqualToNameIsZero", "pt_BR", "NumEdit1", 0},
        ValueCase{"usThousandsSkipped", "en_US", "1,234.56", 1234.56},
        ValueCase{"usNegative", "en_US", "-12.5", -12.5},
        ValueCase{"usOnlyFirstSeparator", "en_US", "1.2.3", 1.23},
        ValueCase{"usNoIntegerPart", "en_US", ".5", 0.5},
        ValueCase{"usCommaIsThousands", "en_US", "12,5", 125}),
    [](const auto &info) { return std::string(info.param.name); });

// One text gives 1.5 or 15 without being set again: the comma separates decimals in pt_BR and is
// skipped in en_US. A value cached when the text was set would fail one of the two reads.
TEST(NumEdit, ValueFollowsTheLocaleAtEachRead)
{
    TNumEdit edit;
    edit.setText(QStringLiteral("1,5"));
    {
        LocaleScope locale("pt_BR");
        EXPECT_DOUBLE_EQ(edit.value(), 1.5);
    }
    {
        LocaleScope locale("en_US");
        EXPECT_DOUBLE_EQ(edit.value(), 15);
    }
}

// --- Writing the value and the display ---------------------------------------

struct DisplayCase
{
    const char *name;
    const char *locale;
    double value;
    int decimals;
    bool showSeparator;
    const char *text;       // raw text after the assignment
    const char *display;    // shown without the focus
};

class NumEditDisplay : public ::testing::TestWithParam<DisplayCase>
{
};

// One value gives two texts. The raw text has no thousands separator even when showSeparator is
// true; formattedText adds it. In pt_BR, 1234.5 with two decimals gives 1234,50 and 1.234,50.
TEST_P(NumEditDisplay, WritesFixedTextAndShowsFormatted)
{
    const DisplayCase &c = GetParam();
    LocaleScope locale(c.locale);
    TNumEdit edit;
    edit.setDecimals(c.decimals);
    edit.setShowSeparator(c.showSeparator);
    edit.setValue(c.value);
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
    EXPECT_EQ(edit.formattedText(), QString::fromUtf8(c.display));
}

// -1234567.125 is exact in binary, so its three decimals involve no rounding. 2.675 goes to one
// decimal, where 2,7 is clearly the nearest value and no tie arises.
INSTANTIATE_TEST_SUITE_P(
    Formats, NumEditDisplay,
    ::testing::Values(
        DisplayCase{"withSeparators", "pt_BR", 1234.5, 2, true, "1234,50", "1.234,50"},
        DisplayCase{"withoutSeparators", "pt_BR", 1234.5, 2, false, "1234,50", "1234,50"},
        DisplayCase{"negative", "pt_BR", -1234567.125, 3, true, "-1234567,125", "-1.234.567,125"},
        DisplayCase{"zero", "pt_BR", 0, 2, true, "0,00", "0,00"},
        DisplayCase{"zeroNoDecimals", "pt_BR", 0, 0, true, "0", "0"},
        DisplayCase{"roundsToDecimals", "pt_BR", 2.675, 1, true, "2,7", "2,7"},
        DisplayCase{"usSeparators", "en_US", 1234.5, 2, true, "1234.50", "1,234.50"},
        DisplayCase{"usWithout", "en_US", 1234.5, 2, false, "1234.50", "1234.50"}),
    [](const auto &info) { return std::string(info.param.name); });

// setDecimals writes the text anew: 12,345 is cut to 12,3 and then to 12, where the separator goes
// too. A caller that wants its own text kept has to set the decimals before the text.
TEST(NumEdit, DecimalsRewriteTheText)
{
    LocaleScope locale("pt_BR");
    TNumEdit edit;
    edit.setText(QStringLiteral("12,345"));
    edit.setDecimals(1);
    EXPECT_EQ(edit.text(), QStringLiteral("12,3"));
    edit.setDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
}

// Entry reads the thousands-separated text as 1234.5 and writes it back plain with two decimals,
// the count a new edit starts with. The selection lets the first typed digit replace the old
// value.
TEST(NumEdit, FocusEntryShowsPlainTextAllSelected)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setValue(1234.5);
    s.edit->setText(QStringLiteral("1.234,5"));   // as a caller might have left it
    s.focusEdit();
    EXPECT_EQ(s.edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(s.edit->selectedText(), s.edit->text());
}

TEST(NumEdit, FirstFieldOfANewWindowIsEnteredOnlyOnce)
{
    LocaleScope locale("pt_BR");
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *edit = new TNumEdit(&window);
    edit->setMinimumWidth(160);
    row->addWidget(edit);
    row->addWidget(new QLineEdit(&window));
    edit->setText(QStringLiteral("7"));
    // Attached before show, because activating the window enters the edit, its first field, and
    // that signal has to be counted.
    QSignalSpy entered(edit, &TNumEdit::entered);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("7,00"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("7,00"));
    EXPECT_EQ(entered.count(), 1);

    // Another window comes and goes: the field was not left, nor entered again.
    edit->deselect();
    edit->setCursorPosition(1);
    // With the caret after the 7, this turns 7,00 into 75,00. The typed digit and the count of 1
    // must survive the trip to the other window, although Qt sends the field focus events on the
    // way out and back.
    QTest::keyClicks(edit, QStringLiteral("5"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("75,00"));
    EXPECT_EQ(entered.count(), 1);
}

// Leaving does not rewrite the text: 12 stays 12, and the two decimals appear in formattedText
// alone.
TEST(NumEdit, TypedTextStaysRawAfterLeaving)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.focusEdit();
    type(s.edit, QStringLiteral("12"));
    QTest::keyClick(s.edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.after->hasFocus());
    EXPECT_EQ(s.edit->text(), QStringLiteral("12"));
    EXPECT_EQ(s.edit->formattedText(), QStringLiteral("12,00"));
    EXPECT_DOUBLE_EQ(s.edit->value(), 12);
}

// --- Typing ---------------------------------------------------------------------

struct TypingCase
{
    const char *name;
    const char *locale;
    int decimals;
    const char *text;   // before the keys
    int caret;          // nothing selected; -1: all selected
    const char *keys;   // "\b" is Backspace
    const char *after;
    int caretAfter;     // -1: not checked
};

class NumEditTyping : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(NumEditTyping, KeySteps)
{
    const TypingCase &c = GetParam();
    LocaleScope locale(c.locale);
    Screen s;
    // Set before the text, because setDecimals rewrites what is there and would turn 12 into
    // 12,00.
    s.edit->setDecimals(c.decimals);
    // A negative caret stands for a full selection, as a user finds it after entering the field.
    // The text again comes after the focus, so entry does not reformat it.
    if (c.caret < 0) {
        s.focusEdit();
        s.edit->setText(QString::fromUtf8(c.text));
        s.edit->selectAll();
    } else {
        s.place(QString::fromUtf8(c.text), c.caret);
    }
    type(s.edit, QString::fromUtf8(c.keys));
    EXPECT_EQ(s.edit->text(), QString::fromUtf8(c.after));
    if (c.caretAfter >= 0) {
        EXPECT_EQ(s.edit->cursorPosition(), c.caretAfter);
    }
}

// Some rows traced: 12345 with the caret at 2 takes a comma as 12,345 and is cut to 12,34. In 3,14
// with the caret at 3, a 5 gives 3,154 and the last digit drops out, leaving 3,15; at the very end
// a 7 is refused instead. Adding the sign moves the caret from 2 to 3, so it stays beside the same
// digit. At position 0 of -5,00 the keys 7, comma and Backspace change nothing, so no character
// gets in front of the sign.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumEditTyping,
    ::testing::Values(
        TypingCase{"minusPutsSignKeepingCaret", "pt_BR", 2, "12,00", 2, "-", "-12,00", 3},
        TypingCase{"minusAgainRemovesSign", "pt_BR", 2, "-12,00", 3, "-", "12,00", 2},
        TypingCase{"minusOnZeroDoesNothing", "pt_BR", 2, "0,00", 1, "-", "0,00", 1},
        TypingCase{"minusReplacesWholeSelection", "pt_BR", 2, "12,00", -1, "-", "-", 1},
        TypingCase{"commaJumpsPastSeparator", "pt_BR", 2, "12,00", 0, ",", "12,00", 3},
        TypingCase{"pointJumpsPastSeparator", "pt_BR", 2, "12,00", 0, ".", "12,00", 3},
        TypingCase{"separatorRefusedWithoutDecimals", "pt_BR", 0, "12", 2, ",", "12", 2},
        TypingCase{"separatorCutsToDecimals", "pt_BR", 2, "12345", 2, ",", "12,34", 3},
        TypingCase{"pointTypesRegionalComma", "pt_BR", 2, "12", 2, ".5", "12,5", 4},
        TypingCase{"separatorReplacesSelection", "pt_BR", 2, "12,00", -1, ",5", ",5", 2},
        TypingCase{"digitAtEndOfFullDecimalsRefused", "pt_BR", 2, "3,14", 4, "7", "3,14", 4},
        TypingCase{"digitInsideFullDecimalsPushesLastOut", "pt_BR", 2, "3,14", 3, "5", "3,15", 4},
        TypingCase{"digitInIntegerPartNotLimited", "pt_BR", 2, "3,14", 1, "2", "32,14", 2},
        TypingCase{"backspaceInFullDecimals", "pt_BR", 2, "3,14", 4, "\b", "3,1", 3},
        TypingCase{"nothingBeforeTheMinus", "pt_BR", 2, "-5,00", 0, "7,\b", "-5,00", 0},
        TypingCase{"minusAtStartOfNegative", "pt_BR", 2, "-5,00", 0, "-", "5,00", 0},
        TypingCase{"lettersAndSpaceRefused", "pt_BR", 2, "12", 2, "a x", "12", 2},
        TypingCase{"usPointIsSeparator", "en_US", 2, "12345", 2, ".", "12.34", 3},
        TypingCase{"usCommaTypesPoint", "en_US", 2, "12", 2, ",25", "12.25", 5},
        TypingCase{"usDigitInsideFullDecimals", "en_US", 2, "3.14", 3, "5", "3.15", 4}),
    [](const auto &info) { return std::string(info.param.name); });

// Both keys carry a control character as their text, which must not end up in the field.
TEST(NumEdit, EnterAndEscapeAreNotTyped)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.place(QStringLiteral("12"), 2);
    QTest::keyClick(s.edit, Qt::Key_Return);
    QTest::keyClick(s.edit, Qt::Key_Escape);
    EXPECT_EQ(s.edit->text(), QStringLiteral("12"));
}

TEST(NumEdit, CtrlASelectsAllAndTheNextDigitReplacesTheCode)
{
    LocaleScope locale("pt_BR");
    Screen s;
    // The edit filters keys itself and has to let Ctrl+A through in both modes, since selecting
    // changes no text.
    for (const bool readOnly : {false, true}) {
        s.edit->setReadOnly(readOnly);
        s.place(QStringLiteral("1234"), 2);
        QTest::keyClick(s.edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(s.edit->selectedText(), QStringLiteral("1234")) << "read-only " << readOnly;
        EXPECT_EQ(s.edit->text(), QStringLiteral("1234"));
    }
    // The selection from the read-only round is still there, so the 7 replaces the whole 1234.
    s.edit->setReadOnly(false);
    QTest::keyClick(s.edit, Qt::Key_7);
    EXPECT_EQ(s.edit->text(), QStringLiteral("7"));
    EXPECT_EQ(s.edit->value(), 7);
}

// Home and Delete type no character, yet the key filter must pass them on: the caret goes to 0 and
// Delete removes the 1 after it.
TEST(NumEdit, NavigationKeysKeepTheirMeaning)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.place(QStringLiteral("1234"), 4);
    QTest::keyClick(s.edit, Qt::Key_Home);
    EXPECT_EQ(s.edit->cursorPosition(), 0);
    QTest::keyClick(s.edit, Qt::Key_Delete);
    EXPECT_EQ(s.edit->text(), QStringLiteral("234"));
}

TEST(NumEdit, TypingStopsWhenTheTextFillsTheEdit)
{
    LocaleScope locale("pt_BR");
    Screen s;
    // Undoes the minimum of 160 set by Screen. At 60 pixels the edit has to fill up somewhere
    // between 3 and 39 digits, loose bounds that leave room for different fonts.
    s.edit->setMinimumWidth(0);
    s.edit->setFixedWidth(60);
    s.focusEdit();
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(s.edit, '8');
    const QString typed = s.edit->text();
    EXPECT_GT(typed.size(), 2);
    EXPECT_LT(typed.size(), 40);
    EXPECT_LE(s.edit->fontMetrics().horizontalAdvance(typed), s.edit->width());
}

// Read-only blocks keys, not code: setText in place still works. The string sends a minus, the
// separator, a digit and Backspace, which a writable edit treats in different ways.
TEST(NumEdit, ReadOnlyChangesByNoKey)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setReadOnly(true);
    s.place(QStringLiteral("12,00"), 2);
    type(s.edit, QStringLiteral("-,5\b"));
    EXPECT_EQ(s.edit->text(), QStringLiteral("12,00"));
}

TEST(NumEdit, ClipboardKeysPassInFullDecimals)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.place(QStringLiteral("3,14"), 3);
    QTest::keyClick(s.edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(s.edit->text(), QStringLiteral("3,14"));
}

// --- Range ---------------------------------------------------------------------------

struct RangeCase
{
    const char *name;
    double minValue;
    double maxValue;
    const char *text;
    bool leaves;
};

class NumEditRange : public ::testing::TestWithParam<RangeCase>
{
};

// The text is set after entry and checked on Tab. Within range, onExit and exited fire once.
// Outside it, onOutOfRange fires once, neither exit report comes, and the focus stays with the
// text selected for retyping.
TEST_P(NumEditRange, LeavingChecksTheRange)
{
    const RangeCase &c = GetParam();
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setMinValue(c.minValue);
    s.edit->setMaxValue(c.maxValue);
    int exits = 0;
    int refusals = 0;
    s.edit->onExit = [&](TNumEdit &) { ++exits; };
    s.edit->onOutOfRange = [&](TNumEdit &sender) {
        EXPECT_EQ(&sender, s.edit);
        ++refusals;
    };
    QSignalSpy exited(s.edit, &TNumEdit::exited);

    s.focusEdit();
    s.edit->setText(QString::fromUtf8(c.text));
    s.edit->deselect();
    QTest::keyClick(s.edit, Qt::Key_Tab);
    QCoreApplication::processEvents();

    EXPECT_EQ(s.edit->hasFocus(), !c.leaves);
    EXPECT_EQ(exits, c.leaves ? 1 : 0);
    EXPECT_EQ(exited.count(), c.leaves ? 1 : 0);
    EXPECT_EQ(refusals, c.leaves ? 0 : 1);
    if (!c.leaves) {
        EXPECT_EQ(s.edit->selectedText(), s.edit->text());
    }
}

// Both limits are inclusive. A range of 0 to 0 means no check, so -5 and 999999999 pass. A single
// zero is a real limit: with 1 to 0 nothing fits, as 5 is above the maximum and 0 below the
// minimum, and with 0 to 10 a -1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Bounds, NumEditRange,
    ::testing::Values(
        RangeCase{"aboveMax", 1, 10, "11", false},
        RangeCase{"atMax", 1, 10, "10", true},
        RangeCase{"atMin", 1, 10, "1", true},
        RangeCase{"negativeBelowZeroMin", 0, 10, "-1", false},
        RangeCase{"zeroWithZeroMin", 0, 10, "0", true},
        RangeCase{"elevenAboveTen", 0, 10, "11", false},
        RangeCase{"minWithoutMaxRefusesPositive", 1, 0, "5", false},
        RangeCase{"minWithoutMaxRefusesZero", 1, 0, "0", false},
        RangeCase{"noRangeNegative", 0, 0, "-5", true},
        RangeCase{"noRangeLarge", 0, 0, "999999999", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NumEdit, EveryAttemptToLeaveRaisesOutOfRangeAgain)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setMinValue(1);
    s.edit->setMaxValue(10);
    QSignalSpy refused(s.edit, &TNumEdit::outOfRange);
    QSignalSpy exited(s.edit, &TNumEdit::exited);
    s.focusEdit();
    type(s.edit, QStringLiteral("11"));
    // A check that ran once per change of the text would stop at one signal. Events are processed
    // after the key so that the focus has settled back in the edit before the next Tab.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::keyClick(s.edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(exited.count(), 0);
    EXPECT_TRUE(s.edit->hasFocus());

    // Corrected, it lets the focus go and reports the exit once.
    s.edit->selectAll();
    type(s.edit, QStringLiteral("7"));
    QTest::keyClick(s.edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.after->hasFocus());
    EXPECT_EQ(exited.count(), 1);
}

// 50 is outside 1 to 10, so a range check would raise the signal. Activating another window takes
// the keyboard focus away for the moment, but that must not count as leaving the field.
TEST(NumEdit, SwitchingWindowsIsNotLeaving)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setMinValue(1);
    s.edit->setMaxValue(10);
    QSignalSpy refused(s.edit, &TNumEdit::outOfRange);
    s.focusEdit();
    type(s.edit, QStringLiteral("50"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    EXPECT_EQ(refused.count(), 0);
}

// --- Mouse and painting ----------------------------------------------------------------

TEST(NumEdit, ClickThatBringsTheFocusSelectsAll)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setValue(1234.5);
    // This point lies at the left end, where an ordinary click would set the caret and drop the
    // selection made on entry.
    QTest::mouseClick(s.edit, Qt::LeftButton, {}, QPoint(5, s.edit->height() / 2));
    ASSERT_TRUE(s.edit->hasFocus());
    EXPECT_EQ(s.edit->selectedText(), QStringLiteral("1234,50"));

    // A second click, with the focus already there, only places the caret.
    QTest::mouseClick(s.edit, Qt::LeftButton, {}, QPoint(s.edit->width() - 4, s.edit->height() / 2));
    EXPECT_FALSE(s.edit->hasSelectedText());
}

namespace {

// Left and right ends of the text drawn in the image (darkest pixels).
std::pair<int, int> inkExtent(const QImage &image)
{
    // Start values for an empty result: without dark pixels the pair stays at the image width and
    // -1, which callers detect by testing the right end against 0.
    int left = image.width(), right = -1;
    const int margin = 4;   // skip the frame
    for (int y = margin; y < image.height() - margin; ++y)
        for (int x = margin; x < image.width() - margin; ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return {left, right};
}

} // namespace

// Screen leaves the focus in the first field, so grab shows the edit's formatted text,
// right-aligned by default. The final width check allows a few pixels, because a font's advance
// includes side spacing and faint edge pixels do not count as ink.
TEST(NumEdit, UnfocusedDisplayFollowsTheAlignment)
{
    LocaleScope locale("pt_BR");
    Screen s;
    s.edit->setValue(1234.5);
    // Wide enough for the text to fit in one half, so the half it lies in tells the alignment.
    s.edit->resize(220, s.edit->height());
    const QImage right = s.edit->grab().toImage();
    const auto [rLeft, rRight] = inkExtent(right);
    ASSERT_GE(rRight, 0);
    EXPECT_GT(rLeft, right.width() / 2);

    s.edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QImage left = s.edit->grab().toImage();
    const auto [lLeft, lRight] = inkExtent(left);
    ASSERT_GE(lRight, 0);
    EXPECT_LT(lRight, left.width() / 2);
    // The display carries the thousands separator: wider than the raw text.
    EXPECT_GE(lRight - lLeft + 2,
              s.edit->fontMetrics().horizontalAdvance(QStringLiteral("1.234,50")) - 3);
}
