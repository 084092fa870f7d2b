#pragma once
// TF_Single_Form5: a single data screen. Sizeable, "&Sair" in the toolbar,
// Esc closes the form through B_Sair (so a descendant's handling of the button
// runs for Esc too), and the form previews its keys for the Enter rule:
// Enter moves to the next field; in a grid it moves to the next column
// (wrapping) and the grid still gets the key; a multi-line editor keeps it.
//
// Handlers run guarded (see guard.h). Descendants overriding a handler call
// the base version first.

#include "romaneio/forms/tf_global_form5.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace romaneio::forms {

class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;     // "&Sair", shortcut Esc

    // Each time the form is shown. No effect in the base.
    virtual void FormShow(QObject *sender);
    // Every key press, before the control sees it. Returns true when the key
    // is consumed. The base applies the Enter rule.
    virtual bool FormKeyPress(QObject *sender, QKeyEvent *key);
    // Closes the form.
    virtual void B_SairClick(QObject *sender);
    // Clicks B_Sair.
    virtual void Sair1Click(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
};

} // namespace romaneio::forms
