/*
 * Sets up a dialog with a tool bar above an empty client area, the base that TF_Single_Form5
 * builds on. The constructor takes the bar's widgets from the detail helpers and closes the button
 * row with a stretch. Buttons and dividers added later go in just before that stretch, and the
 * first show centres the window.
 */
#include "romaneio/forms/tf_global_form5.h"
#include "toolbar_p.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace romaneio::forms {

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(tr("<Inserir um Título>"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Single border: the form keeps the size its contents ask for.
    column->setSizeConstraint(QLayout::SetFixedSize);

    const detail::ToolBarPanel bar = detail::buildToolBarPanel(this);
    Panel_ToolBar = bar.panel;
    Panel_TopToolBar = bar.topStrip;
    ToolBar1 = bar.toolBar;
    Bevel_Panel = bar.bevel;
    m_buttons = bar.buttons;
    column->addWidget(Panel_ToolBar);

    // The separator goes in before finishToolBar adds the stretch, because both add methods below
    // count on the stretch being the last item.
    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(4);
    m_buttons->addWidget(Panel_Separator_1);
    detail::finishToolBar(bar);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    column->addWidget(m_clientArea, 1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

// The row starts as separator and stretch, so count() is 2 and the first button lands at index 1,
// the next at index 2. The button takes no focus, so a click leaves it in the field being edited.
QToolButton *TF_Global_Form5::addToolBarButton(const QString &objectName, const QIcon &icon)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("Visualiza")) + 16);
    // Before the closing stretch.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

QFrame *TF_Global_Form5::addToolBarDivider(const QString &objectName)
{
    auto *divider = new QFrame(ToolBar1);
    divider->setObjectName(objectName);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_buttons->insertWidget(m_buttons->count() - 1, divider);
    return divider;
}

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // must not move the window. m_placed keeps the user's chosen position when the form is hidden
    // and shown again.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        detail::centreOnScreen(this);
    }
}

} // namespace romaneio::forms
