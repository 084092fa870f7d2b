/*
 * Extends TF_Global_Form5 to a resizable window with an exit button, a context menu and keyboard
 * handling. The menu entry and Esc both trigger Sair1, which clicks B_Sair, which closes the form,
 * so there is one way out. Enter moves from field to field through the key preview.
 */
#include "romaneio/forms/tf_single_form5.h"
#include "romaneio/forms/guard.h"
#include "toolbar_p.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

namespace romaneio::forms {

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // The base constructor has already run, so its fixed-size layout constraint has to be lifted
    // here before the size grip can have an effect.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Sizeable.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setSizeGripEnabled(true);

    // The base has already closed its tool bar, so the button goes in through addToolBarButton,
    // which places it before the stretch.
    B_Sair = addToolBarButton(QStringLiteral("B_Sair"), detail::glyphIcon(detail::Glyph::Exit));
    connect(B_Sair, &QToolButton::clicked, this, guarded([this] { B_SairClick(B_Sair); }));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    // The action is added to the form as well as to the menu, so Esc works while the menu is
    // closed.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, guarded([this] { Sair1Click(Sair1); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(mapToGlobal(at)); });

    new detail::KeyPreview(this, [this](QWidget *receiver, QKeyEvent *key) {
        return FormKeyPress(receiver, key);
    });
    retranslateUi();
}

void TF_Single_Form5::retranslateUi()
{
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

void TF_Single_Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TF_Global_Form5::changeEvent(event);
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::FormShow(QObject *)
{
}

// Enter goes on to the control when applyEnterRule says PassOn; otherwise it is consumed and the
// focus moves on. With no focused widget in this window there is nothing to send a Tab to, and
// focusNextChild picks the field.
bool TF_Single_Form5::FormKeyPress(QObject *, QKeyEvent *key)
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

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // click() does nothing on a disabled button, so disabling B_Sair blocks the menu entry and Esc
    // too.
    B_Sair->click();
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    // The base centres the window first, so FormShow finds it in place. FormShow runs again on
    // each later show that the program makes.
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(this); });
}

} // namespace romaneio::forms
