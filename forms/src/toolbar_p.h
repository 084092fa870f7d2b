#pragma once
// Pieces shared by the base forms and the report-form base: the white toolbar
// panel at the top, its flat buttons with their drawn pictures, and the Enter
// rule. Internal to the forms library.

#include <QIcon>
#include <QString>

class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QToolButton;
class QWidget;

namespace romaneio::forms::detail {

enum class Glyph { View, Print, Export, Send, Exit, Search, Details, Chart };

// A picture drawn at whatever size and scale it is asked for.
QIcon glyphIcon(Glyph glyph);

struct ToolBarPanel
{
    QFrame *panel = nullptr;       // Panel_ToolBar
    QWidget *topStrip = nullptr;   // Panel_TopToolBar
    QWidget *toolBar = nullptr;    // ToolBar1
    QHBoxLayout *buttons = nullptr;
    QFrame *bevel = nullptr;       // Bevel_Panel
};

// Builds Panel_ToolBar with its strip, tool bar and bottom line inside form.
ToolBarPanel buildToolBarPanel(QWidget *form);

// A flat toolbar button, picture above the caption, never taking the focus
// (a toolbar action must leave the focus in the edited field).
QToolButton *addToolButton(const ToolBarPanel &bar, const QString &objectName, Glyph glyph);
// The thin divider between button groups.
QFrame *addDivider(const ToolBarPanel &bar, const QString &objectName);
// Closes the row of buttons; descendants' buttons go before the stretch.
void finishToolBar(const ToolBarPanel &bar);

enum class EnterAction { NextField, PassOn };
// The Enter rule for the focus widget `active` (may be null): in a data grid
// the current column moves on (wrapping) and the key passes on; in a
// multi-line editor the key passes on; anywhere else the caller consumes the
// key and moves to the next field.
EnterAction applyEnterRule(QWidget *active);
bool isEnterKey(const QKeyEvent *event);
// Moves on from the focus widget `active` as Tab does, through the widget
// itself, so that its own check on leaving (a date that cannot be) runs for
// Enter as it does for Tab. False without a focus widget.
bool moveOnAsTab(QWidget *active);

// Centres a top-level window on the screen it will appear on.
void centreOnScreen(QWidget *window);

} // namespace romaneio::forms::detail

#include <QObject>
#include <functional>

namespace romaneio::forms::detail {

// The form sees key presses before its controls do (for the Enter rule). The
// callback gets the receiving control and the event and returns true to
// consume the key.
class KeyPreview : public QObject
{
public:
    using Callback = std::function<bool(QWidget *receiver, QKeyEvent *event)>;
    KeyPreview(QWidget *form, Callback callback);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    Callback m_callback;
};

} // namespace romaneio::forms::detail
