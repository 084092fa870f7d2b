#pragma once
// TF_Print_Form5: the base of report screens. A small fixed-size form whose
// filter fields a descendant lays out in clientArea(), under a toolbar with
// "&Visualiza", "&Imprime", the hidden "E&xportar" and "&Envia", and "&Sair".
//
// The view and print buttons are guarded: a click first takes the focus off
// the edited field (so its exit check runs, and a refusal there ends the
// click), then runs B_VisualizaClick / B_ImprimeClick with the button as
// sender. One flag covers both buttons: a click processed while either
// handler is still running (because it pumps events) ends in the silent
// abort. The flag is reset on every path, errors included.
//
// Captions and hints follow the language dispatcher (Portuguese, Spanish,
// English). Enter and Esc behave as on TF_Single_Form5.

#include <QDialog>

class QAction;
class QFrame;
class QKeyEvent;
class QToolButton;

namespace romaneio::data {
class Query;
}
namespace romaneio::report {
class Report;
}

namespace romaneio::forms {

class TF_Print_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // Where the descendant puts its filter fields (give it a layout).
    QWidget *clientArea() const { return m_clientArea; }

    QFrame *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;  // hidden
    QToolButton *B_Envia = nullptr;     // hidden
    QToolButton *B_Sair = nullptr;
    QFrame *ToolButton1 = nullptr;      // divider
    QAction *Sair1 = nullptr;           // Esc

    // Each time the form is shown. No effect in the base; descendants call it first.
    virtual void FormShow(QObject *sender);
    // The kept handlers of the guarded buttons; nothing in the base.
    // sender is the clicked button.
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    // Closes the form.
    virtual void B_SairClick(QObject *sender);
    // Every key press before the control sees it; true consumes it. The base
    // applies the Enter rule.
    virtual bool FormKeyPress(QObject *sender, QKeyEvent *key);

    // Opens the preview window on `report` (modal) and releases it afterwards,
    // also when the preview ends with an error. Defined with the preview window.
    void Preview(QObject *sender, report::Report &report);

    // The export of a report (defined with the export dialog). Files are
    // written whole or not at all: a temporary file beside the target,
    // renamed over it when complete, so a failed export keeps the file that
    // was there.
    //
    // Shows the dialog "Exportar" (format and path) modally for the rows of
    // Q_Registro and the report ppRelatorio, and frees it afterwards.
    void exportar_relatorio(data::Query *Q_Registro, report::Report *ppRelatorio, int NumeroTotalColunas);
    // The rows of Q_Registro as a workbook at caminho, whatever its extension:
    // sheet "Relatório" (header of field names, one row per record, cells
    // typed by the field's type), then one empty sheet. Offers to open it.
    // Errors end in one message and go no further.
    void exportar_excel2(data::Query *Q_Registro, const QString &caminho);
    // ppRelatorio as a PDF at caminho, after asking before replacing a file.
    // Errors propagate.
    void exportar_pdf(report::Report *ppRelatorio, const QString &caminho);
    // The older workbook export: column widths from the texts, and each value
    // written as a number, a date or a text as it reads under the regional
    // settings. NumeroTotalColunas = 0 takes every field. Errors propagate.
    void exportar_excel(data::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);

    // True while a guarded handler runs.
    bool actionRunning() const { return m_botaoClicado; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Opens a workbook in the desktop's application for it, else in
    // LibreOffice Calc, else says that neither could be started.
    void abrir_planilha(const QString &arquivo);
    void guardedAction(QObject *sender, void (TF_Print_Form5::*handler)(QObject *));
    void retranslateUi();

    QWidget *m_clientArea = nullptr;
    bool m_botaoClicado = false;  // BotaoClicado
    bool m_placed = false;
};

} // namespace romaneio::forms
