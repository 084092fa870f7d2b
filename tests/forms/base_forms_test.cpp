// The single-screen base form: the Enter rule over edits, memos and grids,
// and Esc through "&Sair".
#include <romaneio/forms/guard.h>
#include <romaneio/forms/tf_single_form5.h>
#include <romaneio/forms/tnumedit.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "qt_printers.h"

using namespace romaneio::forms;

namespace {

// A screen with one of each editor the Enter rule treats differently. The fields are created in
// the order the tests expect the focus to travel: first, number, memo, rich, grid, last.
class SampleScreen : public TF_Single_Form5
{
public:
    SampleScreen()
    {
        auto *column = new QVBoxLayout(clientArea());
        first = new QLineEdit(clientArea());
        number = new TNumEdit(clientArea());
        memo = new QPlainTextEdit(clientArea());
        rich = new QTextEdit(clientArea());
        grid = new QTableView(clientArea());
        // Two rows and three columns are the least that can show Enter wrapping from the last
        // column to the first without changing row.
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        last = new QLineEdit(clientArea());
        // The casts give the braced list a single element type, which the loop needs because the
        // widgets are of different classes.
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(number),
                           static_cast<QWidget *>(memo), static_cast<QWidget *>(rich),
                           static_cast<QWidget *>(grid), static_cast<QWidget *>(last)})
            column->addWidget(w);
    }

    void B_SairClick(QObject *sender) override
    {
        // Counted before the base handler, which closes the form, so the count records the call
        // itself whatever the closing does.
        ++exits;
        TF_Single_Form5::B_SairClick(sender);
    }

    QLineEdit *first = nullptr;
    TNumEdit *number = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTextEdit *rich = nullptr;
    QTableView *grid = nullptr;
    QLineEdit *last = nullptr;
    // Being a member, the model is destroyed before the grid, which the form deletes later as its
    // child. Qt's views let go of a model that is destroyed under them.
    QStandardItemModel model;
    int exits = 0;
};

class SingleFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
        form.show();
        // hasFocus() is true only inside the active window, so the focus checks would fail if the
        // tests began before activation.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    SampleScreen form;
};

} // namespace

TEST_F(SingleFormTest, ToolbarAndMenu)
{
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(form.B_Sair->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(form.B_Sair->autoRaise());
    EXPECT_FALSE(form.B_Sair->icon().isNull());
    // Escape belongs to the menu item, not to the button, so the menu item has to stay attached to
    // the form for the key to work.
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(form.PopupMenu3->actions().contains(form.Sair1));
}

TEST_F(SingleFormTest, EnterInAnEditMovesOnAndNeverReachesIt)
{
    // The edit emits returnPressed when it receives Enter itself. A count of zero therefore proves
    // that the form took the key before the edit saw it.
    QSignalSpy returned(form.first, &QLineEdit::returnPressed);
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_TRUE(form.number->hasFocus());
    EXPECT_EQ(returned.count(), 0);

    // The numeric edit would refuse Enter as a key; the form takes it first.
    QTest::keyClicks(form.number, QStringLiteral("12"));
    // Key_Enter is the numeric keypad's key and Key_Return the main one. Both have to move the
    // focus on.
    QTest::keyClick(form.number, Qt::Key_Enter);
    EXPECT_TRUE(form.memo->hasFocus());
    EXPECT_EQ(form.number->text(), QStringLiteral("12"));
}

TEST_F(SingleFormTest, EnterInAMemoIsANewLine)
{
    // In both kinds of memo, typing a, Return, b must give "a\nb" with the focus unmoved: the form
    // leaves the key to editors of several lines.
    for (QWidget *editor : {static_cast<QWidget *>(form.memo), static_cast<QWidget *>(form.rich)}) {
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("a"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("b"));
        EXPECT_TRUE(editor->hasFocus());
    }
    EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(form.rich->toPlainText(), QStringLiteral("a\nb"));
}

TEST_F(SingleFormTest, EnterInAGridMovesToTheNextColumnAndWraps)
{
    QSignalSpy activated(form.grid, &QAbstractItemView::activated);
    form.grid->setFocus();
    // Starting at row 1, column 0, three Enters visit columns 1, 2 and 0. The row stays 1, so the
    // wrap goes back to the start of the same row.
    form.grid->setCurrentIndex(form.model.index(1, 0));
    QList<int> columns;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(form.grid, Qt::Key_Return);
        columns << form.grid->currentIndex().column();
    }
    EXPECT_EQ(columns, (QList<int>{1, 2, 0}));
    EXPECT_EQ(form.grid->currentIndex().row(), 1);
    EXPECT_TRUE(form.grid->hasFocus());
    // The grid gets the key as well.
    EXPECT_EQ(activated.count(), 3);

    // Hidden columns are not among those shown.
    form.grid->setColumnHidden(2, true);
    // With column 2 hidden, column 1 is the last one shown, so a single Enter from there already
    // wraps to column 0.
    form.grid->setCurrentIndex(form.model.index(0, 1));
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex().column(), 0);
}

TEST_F(SingleFormTest, OtherKeysPassUnchanged)
{
    form.first->setFocus();
    QTest::keyClicks(form.first, QStringLiteral("abc"));
    QTest::keyClick(form.first, Qt::Key_Tab);
    EXPECT_EQ(form.first->text(), QStringLiteral("abc"));
    EXPECT_TRUE(form.number->hasFocus());
}

TEST_F(SingleFormTest, EscClosesThroughSair)
{
    QSignalSpy clicked(form.B_Sair, &QToolButton::clicked);
    form.memo->setFocus();
    // Sent to the memo, which must not swallow it. The button's clicked signal fires once and
    // B_SairClick runs once, so Escape takes the same path as a mouse click, including what a
    // screen adds in its override.
    QTest::keyClick(form.memo, Qt::Key_Escape);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(form.exits, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST(SingleForm, EscInAnOpenListClosesTheListOnly)
{
    TF_Single_Form5 form;
    auto *list = new QComboBox(form.clientArea());
    list->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    list->setFocus();
    // Alt+Down is the usual key for opening a combo box. The list may appear a little later, hence
    // the wait before Escape is sent.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }, 2000));
    // As a desktop delivers it: to the window that has the keyboard's focus,
    // the form (a drop-down list never takes it).
    QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->view()->isVisible(); }, 2000));
    EXPECT_TRUE(form.isVisible());
    // Closing the list by Escape must not change the choice: the first item stays current.
    EXPECT_EQ(list->currentText(), QStringLiteral("Excel"));
}

TEST(SingleForm, FormShowRunsAtEachShowAndIsGuarded)
{
    struct Screen : TF_Single_Form5
    {
        void FormShow(QObject *sender) override
        {
            // The base runs first and the counter is raised before the throw, so the failing
            // second show is counted too.
            TF_Single_Form5::FormShow(sender);
            ++shows;
            if (shows == 2)
                throw std::runtime_error("show failed");
        }
        int shows = 0;
    } screen;
    QStringList errors;
    const ExceptionHandler previous = setExceptionHandler(
        [&](const std::exception &e) { errors << QString::fromUtf8(e.what()); });
    screen.show();
    screen.hide();
    screen.show();
    // Put back before the checks, because the temporary handler refers to the local list of errors
    // and must not outlive it.
    setExceptionHandler(previous);
    EXPECT_EQ(screen.shows, 2);
    EXPECT_EQ(errors, QStringList{QStringLiteral("show failed")});
    // The failure is reported to the handler but does not undo the show: the screen remains open.
    EXPECT_TRUE(screen.isVisible());
}
