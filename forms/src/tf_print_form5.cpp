/*
 * Sets up a fixed-size report dialog whose tool bar offers view, print and exit. A click on view
 * or print goes through guardedAction, which first has the edited field checked and then keeps a
 * second action from starting inside the first. Esc takes the same route as the exit button. Enter
 * is caught by a key preview before the focused control gets it and moves the focus on as Tab
 * would, except in controls that need Enter themselves.
 */
#include "romaneio/forms/tf_print_form5.h"
#include "romaneio/forms/guard.h"
#include "toolbar_p.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace romaneio::forms {

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    // Single border, system menu only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The bar's widgets belong to their Qt parents; the struct only carries pointers, so it may go
    // out of scope after the constructor. The buttons must be added before finishToolBar, whose
    // stretch pushes them to the left.
    const detail::ToolBarPanel bar = detail::buildToolBarPanel(this);
    Panel_ToolBar = bar.panel;
    Panel_TopToolBar = bar.topStrip;
    ToolBar1 = bar.toolBar;
    Bevel_Panel = bar.bevel;
    column->addWidget(Panel_ToolBar);

    B_Visualiza = detail::addToolButton(bar, QStringLiteral("B_Visualiza"), detail::Glyph::View);
    B_Imprime = detail::addToolButton(bar, QStringLiteral("B_Imprime"), detail::Glyph::Print);
    B_Exportar = detail::addToolButton(bar, QStringLiteral("B_Exportar"), detail::Glyph::Export);
    B_Envia = detail::addToolButton(bar, QStringLiteral("B_Envia"), detail::Glyph::Send);
    B_Sair = detail::addToolButton(bar, QStringLiteral("B_Sair"), detail::Glyph::Exit);
    ToolButton1 = detail::addDivider(bar, QStringLiteral("ToolButton1"));
    detail::finishToolBar(bar);
    // Hidden buttons take no accelerator either.
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    column->addWidget(m_clientArea, 1);

    // The guards: the buttons run the kept handlers through guardedAction.
    connect(B_Visualiza, &QToolButton::clicked, this,
            guarded([this] { guardedAction(B_Visualiza, &TF_Print_Form5::B_VisualizaClick); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            guarded([this] { guardedAction(B_Imprime, &TF_Print_Form5::B_ImprimeClick); }));
    connect(B_Sair, &QToolButton::clicked, this, guarded([this] { B_SairClick(B_Sair); }));

    // The shortcut belongs to the window, so Esc works from whichever child has the focus and is
    // used up before QDialog's own Esc handling. Going through click() means that a disabled
    // B_Sair also stops Esc from closing the form.
    Sair1 = new QAction(this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, guarded([this] { B_Sair->click(); }));

    // The form owns the preview as its QObject parent, so no pointer is kept and both are
    // destroyed together.
    new detail::KeyPreview(this, [this](QWidget *receiver, QKeyEvent *key) {
        return FormKeyPress(receiver, key);
    });

    // Runs last because it sets texts on the buttons created above.
    retranslateUi();
}

TF_Print_Form5::~TF_Print_Form5() = default;

// Called from the constructor and again on each language change. setText also derives the Alt
// accelerator from the "&" and overwrites an earlier one, so a shortcut set by hand on a button
// would be lost here.
void TF_Print_Form5::retranslateUi()
{
    setWindowTitle(tr("Relatorio"));
    B_Visualiza->setText(tr("&Visualiza"));
    B_Visualiza->setToolTip(tr("Exibir o relatório em vídeo"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Exportar->setText(tr("E&xportar"));
    B_Exportar->setToolTip(tr("Exportar"));
    B_Envia->setText(tr("&Envia"));
    B_Envia->setToolTip(tr("Enviar E-mail"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
}

void TF_Print_Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// The tool buttons take no focus, so a click alone does not make the edited field lose it; that is
// why the exit check is called explicitly. It runs before the flag is set, so a refusal leaves the
// flag clear.
void TF_Print_Form5::guardedAction(QObject *sender, void (TF_Print_Form5::*handler)(QObject *))
{
    // The edited field's exit check runs before the action, and its refusal
    // ends the action.
    leaveActiveControl(this);
    // A flag that is already set means a handler is still running further up the stack, for
    // example in a nested event loop. Reset is created only after this test, so it clears the flag
    // solely for the call that set it, on a normal return as well as on an exception.
    if (m_botaoClicado)
        abortSilently();
    m_botaoClicado = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_botaoClicado};
    (this->*handler)(sender);
}

void TF_Print_Form5::FormShow(QObject *)
{
}

void TF_Print_Form5::B_VisualizaClick(QObject *)
{
}

void TF_Print_Form5::B_ImprimeClick(QObject *)
{
}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

// Returning true consumes the key, false lets it go on to the focused control. A focus widget in
// another window counts as none, so Enter here cannot move the focus there. The Tab sent by
// moveOnAsTab passes through this preview too and leaves at the first test, so there is no loop.
bool TF_Print_Form5::FormKeyPress(QObject *, QKeyEvent *key)
{
    if (!detail::isEnterKey(key))
        return false;
    QWidget *active = QApplication::focusWidget();
    if (active && active->window() != this)
        active = nullptr;
    if (detail::applyEnterRule(active) == detail::EnterAction::PassOn)
        return false;
    if (!detail::moveOnAsTab(active))
        focusNextChild();
    return true;
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on each show made by the program, after the window has been centred the first
    // time; a restore by the window system triggers neither.
    if (event->spontaneous())
        return;
    if (!m_placed) {
        m_placed = true;
        detail::centreOnScreen(this);
    }
    runGuarded([this] { FormShow(this); });
}

} // namespace romaneio::forms
