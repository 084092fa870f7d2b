// The report-form base: the guarded view and print buttons, the toolbar's
// accelerators, Esc and Enter, and the captions in the three languages.
#include <romaneio/forms/guard.h>
#include <romaneio/forms/language_dispatcher.h>
#include <romaneio/forms/tf_print_form5.h>
#include <romaneio/forms/tnumedit.h>

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "qt_printers.h"

#include <memory>
#include <stdexcept>

using namespace romaneio::forms;

namespace {

// A button reached by its accelerator clicks after a short press animation.
constexpr int kAnimatedClick = 250;

// A report screen as a descendant builds one: two filter fields and handlers
// that record what ran.
class SampleReport : public TF_Print_Form5
{
public:
    // The rows go in the order code, name, which is the order the Enter test walks. With zero
    // decimals, code takes whole numbers such as 42 or 500.
    SampleReport()
    {
        auto *fields = new QFormLayout(clientArea());
        code = new TNumEdit(clientArea());
        code->setDecimals(0);
        name = new QLineEdit(clientArea());
        fields->addRow(QStringLiteral("Código"), code);
        fields->addRow(QStringLiteral("Nome"), name);
    }

    // The entry is logged before onRun is called, so a run that throws still shows in the log. An
    // exception from the base handler would leave no entry.
    void B_VisualizaClick(QObject *sender) override
    {
        TF_Print_Form5::B_VisualizaClick(sender);
        log << QStringLiteral("view");
        senders << sender;
        if (onRun)
            onRun();
    }

    void B_ImprimeClick(QObject *sender) override
    {
        TF_Print_Form5::B_ImprimeClick(sender);
        log << QStringLiteral("print");
        senders << sender;
        if (onRun)
            onRun();
    }

    // Logged ahead of the base call, the reverse of the two handlers above, because the base call
    // is what closes the form.
    void B_SairClick(QObject *sender) override
    {
        log << QStringLiteral("exit");
        TF_Print_Form5::B_SairClick(sender);
    }

    TNumEdit *code = nullptr;
    QLineEdit *name = nullptr;
    QStringList log;
    QList<QObject *> senders;
    std::function<void()> onRun;
};

// Collects what reaches the application's exception handler.
class HandlerScope
{
public:
    HandlerScope()
    {
        m_previous = setExceptionHandler([this](const std::exception &e) {
            messages << QString::fromUtf8(e.what());
        });
    }
    ~HandlerScope() { setExceptionHandler(m_previous); }
    QStringList messages;

private:
    ExceptionHandler m_previous;
};

class PrintFormTest : public ::testing::Test
{
protected:
    // Focus changes and shortcuts need an active window, so a form that does not become active
    // fails here and the test body is skipped. The default locale holds for the whole process, not
    // just for this form.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Declared before form and therefore destroyed after it, so errors raised while the form is
    // torn down are still collected.
    HandlerScope handler;
    SampleReport form;
};

} // namespace

TEST_F(PrintFormTest, ToolbarAsLaidOut)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(form.B_Visualiza->text(), QStringLiteral("&Visualiza"));
    EXPECT_EQ(form.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
    EXPECT_EQ(form.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(form.B_Exportar->text(), QStringLiteral("E&xportar"));
    EXPECT_EQ(form.B_Envia->toolTip(), QStringLiteral("Enviar E-mail"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_TRUE(form.B_Visualiza->isVisible());
    EXPECT_TRUE(form.B_Imprime->isVisible());
    EXPECT_FALSE(form.B_Exportar->isVisible());
    EXPECT_FALSE(form.B_Envia->isVisible());
    EXPECT_TRUE(form.B_Sair->isVisible());
    // Buttons in toolbar order, left to right.
    EXPECT_LT(form.B_Visualiza->x(), form.B_Imprime->x());
    EXPECT_LT(form.B_Imprime->x(), form.B_Sair->x());
    EXPECT_LT(form.B_Sair->x(), form.ToolButton1->x());
}

// Comparing the sender pointers catches a button that passes the form, or another button, in place
// of itself.
TEST_F(PrintFormTest, EachButtonRunsItsHandlerWithItselfAsSender)
{
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("view"), QStringLiteral("print")}));
    EXPECT_EQ(form.senders, (QList<QObject *>{form.B_Visualiza, form.B_Imprime}));
    EXPECT_TRUE(handler.messages.isEmpty());
}

TEST_F(PrintFormTest, ClickDuringARunningHandlerDoesNothing)
{
    // The first run pumps events while clicks on both buttons are pending.
    bool nested = false;
    // Stays set for both halves of the test: the first call queues the clicks, and later calls
    // return at once because nested is already true.
    form.onRun = [&] {
        if (nested)
            return;
        nested = true;
        // Zero timers fire from the processEvents loop below, while B_VisualizaClick is still on
        // the stack. The two clicks therefore arrive inside the running action, one on the other
        // button and one on the same button.
        QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.B_Imprime, Qt::LeftButton); });
        QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.B_Visualiza, Qt::LeftButton); });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Still true after both clicks were dropped: a refused click must not clear the mark that
        // belongs to the outer run.
        EXPECT_TRUE(form.actionRunning());
    };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(form.log, QStringList{QStringLiteral("view")});
    EXPECT_TRUE(handler.messages.isEmpty()) << "the dropped clicks show nothing";
    EXPECT_FALSE(form.actionRunning());

    // Once the handler has returned, both buttons work again.
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("view"), QStringLiteral("print"), QStringLiteral("view")}));
}

// The log starts with print because the entry is written before onRun throws. The running mark has
// to be cleared on the way out through the exception, or the two clicks that follow would be
// dropped.
TEST_F(PrintFormTest, FailingHandlerGoesToTheHandlerAndLeavesButtonsUsable)
{
    form.onRun = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    ASSERT_EQ(handler.messages.size(), 1);
    EXPECT_EQ(handler.messages.first(), QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_FALSE(form.actionRunning());

    form.onRun = nullptr;
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("print"), QStringLiteral("view"), QStringLiteral("print")}));
}

// The click takes the focus from code, which calls onExit, before the view handler runs. That
// order lets a check on the field just edited stop an action that would use its value.
TEST_F(PrintFormTest, FieldExitCheckRunsBeforeTheHandler)
{
    form.code->onExit = [&](TNumEdit &) { form.log << QStringLiteral("exit-check"); };
    form.code->setFocus();
    QTest::keyClicks(form.code, QStringLiteral("42"));
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("exit-check"), QStringLiteral("view")}));
    EXPECT_FALSE(form.code->hasFocus());
}

TEST_F(PrintFormTest, RefusalInTheExitCheckEndsTheClick)
{
    // A field validation shows its own message, then aborts silently.
    int refusals = 0;
    form.code->onExit = [&](TNumEdit &edit) {
        if (edit.value() > 100) {
            ++refusals;
            abortSilently();
        }
    };
    form.code->setFocus();
    QTest::keyClicks(form.code, QStringLiteral("500"));
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // One refusal for one click: a second run of the check for the same attempt would show the
    // field's message twice.
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(form.log.isEmpty());
    EXPECT_TRUE(handler.messages.isEmpty());
    EXPECT_FALSE(form.actionRunning());

    // An error in the exit check ends the click and is reported once.
    form.code->onExit = [](TNumEdit &) { throw std::runtime_error("code not found"); };
    form.code->setFocus();
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    EXPECT_TRUE(form.log.isEmpty());
    EXPECT_EQ(handler.messages, QStringList{QStringLiteral("code not found")});

    // With the check gone the same click prints, so the two refused attempts left no blocked state
    // behind.
    form.code->onExit = nullptr;
    form.code->setFocus();
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(form.log, QStringList{QStringLiteral("print")});
}

// The key goes to a field, not to the button, and the form has to turn it into B_SairClick. The
// log entry tells this apart from a window that merely closes.
TEST_F(PrintFormTest, EscClosesThroughSair)
{
    form.name->setFocus();
    QTest::keyClick(form.name, Qt::Key_Escape);
    EXPECT_EQ(form.log, QStringList{QStringLiteral("exit")});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PrintFormTest, AcceleratorsReachOnlyVisibleButtons)
{
    QSignalSpy exportClicks(form.B_Exportar, &QToolButton::clicked);
    QSignalSpy sendClicks(form.B_Envia, &QToolButton::clicked);
    form.name->setFocus();
    QTest::keyClick(form.name, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(form.name, Qt::Key_E, Qt::AltModifier);
    // An accelerator's click comes after the press animation, so checking without this wait would
    // find zero clicks even if a hidden button had reacted.
    QTest::qWait(kAnimatedClick);
    EXPECT_EQ(exportClicks.count(), 0);
    EXPECT_EQ(sendClicks.count(), 0);
    EXPECT_TRUE(form.log.isEmpty());

    QTest::keyClick(form.name, Qt::Key_V, Qt::AltModifier);
    QTest::qWait(kAnimatedClick);
    QTest::keyClick(form.name, Qt::Key_I, Qt::AltModifier);
    QTest::qWait(kAnimatedClick);
    EXPECT_EQ(form.log, (QStringList{QStringLiteral("view"), QStringLiteral("print")}));
}

// Covers both Enter keys, the main one on code and the keypad one on name. A returnPressed count
// of zero shows that the key was taken before the line edit could act on it.
TEST_F(PrintFormTest, EnterMovesToTheNextFieldWithoutReachingTheEdit)
{
    QSignalSpy returned(form.name, &QLineEdit::returnPressed);
    form.code->setFocus();
    QTest::keyClick(form.code, Qt::Key_Return);
    EXPECT_TRUE(form.name->hasFocus());
    QTest::keyClick(form.name, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 0);
    EXPECT_FALSE(form.name->hasFocus());
}

// --- Languages ----------------------------------------------------------------------

struct LanguageCase
{
    // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
    // digits or underscores.
    const char *name;
    int language;
    const char *title;
    const char *view;
    const char *print;
    const char *exit;
    const char *exitHint;
    const char *warning;
    const char *yes;
    const char *cancel;
    const char *selectAll;
};

class PrintFormLanguage : public ::testing::TestWithParam<LanguageCase>
{
};

// The first form exists before the switch and must change its captions in place. The message box,
// the menu and the second form are created after it and must pick the language up at creation.
TEST_P(PrintFormLanguage, CaptionsFollowTheDispatcher)
{
    const LanguageCase &c = GetParam();
    LanguageDispatcher dispatcher;
    SampleReport form;
    form.show();
    dispatcher.setActiveLanguage(c.language);
    EXPECT_EQ(dispatcher.activeLanguage(), c.language);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(form.B_Visualiza->text(), QString::fromUtf8(c.view));
    EXPECT_EQ(form.B_Imprime->text(), QString::fromUtf8(c.print));
    EXPECT_EQ(form.B_Sair->text(), QString::fromUtf8(c.exit));
    EXPECT_EQ(form.B_Sair->toolTip(), QString::fromUtf8(c.exitHint));
    EXPECT_EQ(messageCaption(MessageCaption::Warning), QString::fromUtf8(c.warning));

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));

    // Qt's own texts speak the language too: the fields' context menu.
    std::unique_ptr<QMenu> menu(form.code->createStandardContextMenu());
    // The entry is found by the shortcut text at its end, because the caption before it changes
    // with the language. A tab separates the two, so section 0 of "Selecionar tudo", tab, "Ctrl+A"
    // is "Selecionar tudo". With no match the string stays empty and the comparison fails.
    QString selectAll;
    for (QAction *a : menu->actions())
        if (a->text().endsWith(QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText)))
            selectAll = a->text();
    EXPECT_EQ(selectAll.section(QLatin1Char('\t'), 0, 0), QString::fromUtf8(c.selectAll));

    // A form created after the switch starts in the active language too.
    SampleReport later;
    EXPECT_EQ(later.windowTitle(), QString::fromUtf8(c.title));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PrintFormLanguage,
    ::testing::Values(
        LanguageCase{"Portuguese", 1, "Relatorio", "&Visualiza", "&Imprime", "&Sair", "Fechar a janela", "Warning",
                     "&Sim", "Cancelar", "Selecionar tudo"},
        LanguageCase{"Spanish", 2, "Reporte", "&Ver", "&Imprime", "&Salir", "Cierre la ventana", "Advertencia", "&Sí",
                     "Cancelar", "Seleccionar todo"},
        LanguageCase{"English", 3, "Report", "&View", "&Print", "E&xit", "Close the window", "Warning", "&Yes",
                     "Cancel", "Select All"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrintFormLanguageSwitch, BackToPortugueseAndOutOfRangeNumbers)
{
    LanguageDispatcher dispatcher;
    SampleReport form;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(dispatcher.activeLanguageName(), QStringLiteral("Portuguese"));
    // The lookup is repeated at each call, so the result follows the translators installed at that
    // moment; a stored string would keep the old language.
    const auto qtSelectAll = [] { return QCoreApplication::translate("QLineEdit", "Select All"); };
    EXPECT_EQ(qtSelectAll(), QStringLiteral("Selecionar tudo"));
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report"));
    EXPECT_EQ(qtSelectAll(), QStringLiteral("Select All"));
    dispatcher.setActiveLanguage(1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(qtSelectAll(), QStringLiteral("Selecionar tudo"));

    // Spanish comes first so that the fallback is visible. From 2, the out-of-range 7 leads to 1;
    // had 1 been active already, a call that ignored 7 would look the same.
    dispatcher.setActiveLanguage(2);
    dispatcher.setActiveLanguage(7);
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
}

// Qt clicks no button when two active shortcuts share a key. The hidden export button must
// therefore stay out of the match, or Alt+X would not reach the exit button either.
TEST(PrintFormLanguageSwitch, EnglishExitAcceleratorIsNotTheHiddenExport)
{
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(3);
    SampleReport form;
    QSignalSpy exportClicks(form.B_Exportar, &QToolButton::clicked);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.name->setFocus();
    QTest::keyClick(form.name, Qt::Key_X, Qt::AltModifier);
    QTest::qWait(kAnimatedClick);
    EXPECT_EQ(exportClicks.count(), 0);
    // Not ambiguous with the hidden button: the accelerator clicks "E&xit".
    EXPECT_EQ(form.log, QStringList{QStringLiteral("exit")});
}

// The inner block destroys the owner while it is registered, so its destructor has to clear the
// pointer; otherwise main would return a dangling one. The names are listed in number order, with
// language 1 as the first entry.
TEST(LanguageDispatcherMain, RegisteredByItsOwner)
{
    EXPECT_EQ(LanguageDispatcher::main(), nullptr);
    {
        LanguageDispatcher owner;
        LanguageDispatcher::setMain(&owner);
        EXPECT_EQ(LanguageDispatcher::main(), &owner);
    }
    EXPECT_EQ(LanguageDispatcher::main(), nullptr) << "a destroyed dispatcher is not left registered";
    EXPECT_EQ(LanguageDispatcher::languageNames(),
              (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
}
