#pragma once
// TF_RelatorioExportar: the dialog "Exportar". The user picks the format
// ("Excel" or "PDF") and a path; "&Salvar" writes the rows of Q_Registro as a
// workbook or the report ppRelatorio as a PDF (the path followed by ".pdf"),
// through a hidden report-form base instance that the dialog keeps for its
// whole life. The dialog stays open after an export, so the user may export
// again; every export writes a complete file of its own.

#include "romaneio/forms/tf_consult_form5.h"

#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;

namespace romaneio::report {
class Report;
}

namespace romaneio::forms {

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the caller before the dialog is shown; not owned.
    data::Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;   // kept for the caller; the exports do not use it

    QLabel *lblFormato = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;   // "Excel", "PDF"
    QLabel *lblCaminho = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;
    QFileDialog *SaveDialog1 = nullptr;

    // The hidden instance the exports run on.
    TF_Print_Form5 *F_Print_Form5() const { return m_printForm.get(); }

    void FormShow(QObject *sender) override;
    void B_LocalizaClick(QObject *sender) override;
    // Enter on a filled path saves: "&Salvar" shares its Alt+S with the
    // window's "&Sair" in Portuguese, and both captions are fixed.
    bool FormKeyPress(QObject *sender, QKeyEvent *key) override;
    void b_arquivoClick(QObject *sender);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retraduz();
    std::unique_ptr<TF_Print_Form5> m_printForm;
};

} // namespace romaneio::forms
