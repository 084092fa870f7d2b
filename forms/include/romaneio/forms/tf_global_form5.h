#pragma once
// TF_Global_Form5: the look shared by the data screens. A white toolbar panel
// along the top (Panel_ToolBar: the strip Panel_TopToolBar, the button row
// ToolBar1 and the bottom line Bevel_Panel) and, below it, the client area
// where a descendant lays out its fields. Layout only; no behaviour.

#include <QDialog>
#include <QIcon>

class QFrame;
class QHBoxLayout;
class QToolButton;

namespace romaneio::forms {

class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    // Where the descendant puts its fields (give it a layout).
    QWidget *clientArea() const { return m_clientArea; }

    QFrame *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;
    QFrame *Bevel_Panel = nullptr;

protected:
    // A flat button (picture above the caption, never focused) appended to
    // ToolBar1, after the buttons already there.
    QToolButton *addToolBarButton(const QString &objectName, const QIcon &icon = QIcon());
    // A thin divider appended to ToolBar1.
    QFrame *addToolBarDivider(const QString &objectName);

    void showEvent(QShowEvent *event) override;

private:
    QHBoxLayout *m_buttons = nullptr;
    QWidget *m_clientArea = nullptr;
    bool m_placed = false;
};

} // namespace romaneio::forms
