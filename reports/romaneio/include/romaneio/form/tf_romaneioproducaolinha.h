#pragma once
// TF_RomaneioProducaoLinha: the production packing list ("Romaneio de
// Produção"). The filter panel (company, production dates, production line,
// lot, family, group, commercial line, product, production order and, for
// companies that produce by place, the production place), the box-list check
// box and the choice of layout; "&Visualiza" previews and "&Imprime" prints
// the chosen layout through one handler, B_VisualizaClick.
//
// Each code field is looked up when it is left and shows the name found in
// the bold label beside its button ("<Todos>"/"<Todas>" at 0, empty for a code
// the table does not have); F3 or the button picks a code through
// F_PesquisaGlobal5.
//
// The widgets are the form's own. Callers drive the panel through the
// operations below, as a user would by typing and leaving each field; the
// widgets carry the object names the screen tests find them by (edtEmpresa,
// NumEdit1 to NumEdit6, SpeedButton1 to SpeedButton6, Label3,
// DBLookupComboBox1, cbListaCaixa, RadioGroup1, pnlLocalProducao, ...).

#include <romaneio/forms/tf_print_form5.h>
#include <romaneio/layouts/filter_panel.h>
#include <romaneio/statements.h>

#include <QDate>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;

namespace romaneio::data {
class Query;
}

namespace romaneio::packinglist {

class PackingListLayouts;
class PackingListRun;

class TF_RomaneioProducaoLinha : public forms::TF_Print_Form5, public FilterPanel
{
    Q_OBJECT
public:
    explicit TF_RomaneioProducaoLinha(QWidget *parent = nullptr);
    ~TF_RomaneioProducaoLinha() override;

    // The code fields of the panel, in tab order.
    enum class CodeField { Empresa, Lote, Familia, Grupo, Linha, Produto, OrdemProducao, LocalProducao };

    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;
    // "E&xportar": the chosen layout's report statement, opened with the
    // panel's filters, goes to the export dialog (its rows to a workbook, or
    // the layout to PDF).
    void B_ExportarClick(QObject *sender);

    // The same run as "&Imprime", written to a PDF file without any dialog
    // (scheduled runs). The filters are those the panel holds.
    void ImprimeEmArquivo(const QString &pdfFile);
    // The rows of the same run written to a workbook without any dialog.
    void ExportaPlanilha(const QString &xlsxFile);

    // A code written into its field and the field left: its exit check runs
    // (name label, refusals, what it decides for the rest of the panel) as
    // if the code had been typed. A number for the numeric fields, the text
    // for Linha.
    void informaCodigo(CodeField field, const QVariant &codigo);
    // The production period. A date outside datasAceitas() would be moved
    // to the nearer limit by its field.
    void setPeriodo(const QDate &dataInicial, const QDate &dataFinal);
    std::pair<QDate, QDate> datasAceitas() const;
    // Selects the production line with this id (0 = "0 - TODAS"); false, and
    // "0 - TODAS" selected, when the list does not hold it.
    bool selecionaLinhaProducao(double idLinhaProducao);
    // cbListaCaixa: list the boxes reversed by the product requisition.
    void setListaCaixa(bool listar);
    // The layout chosen in RadioGroup1: 0 "Analítico", 1 "Sintético por
    // Data", 2 "Sintético por Período".
    int radioIndex() const;
    void setRadioIndex(int index);
    // The layout the choice stands for, and the choice of a layout.
    Layout layout() const { return layoutFromIndex(radioIndex()); }
    void setLayout(Layout layout) { setRadioIndex(int(layout)); }

    // Whether the panel offers the production place (the company works by
    // place; decided when the company is shown or left).
    bool mostraLocalProducao() const;
    // Asks the server whether the company of the panel (or, at 0, the
    // connection's) works by production place.
    bool UsaProducaoPorLocal();

    // Q_Relatorio, the report statement, as the last run left it.
    const data::Query &Q_Relatorio() const;
    PackingListLayouts &layouts() const;

    // FilterPanel, read by the layouts while pages are generated.
    Filters filterValues() const override;
    QString nameLabelText(NameLabel label) const override;
    QString empresaText() const override;
    QString empresaNameText() const override;
    QString linhaProducaoDescricao() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Output { Screen, Printer, PdfFile, Export, WorkbookFile };
    struct CodeFieldRow;

    // The code fields, one row each; every other part of the form reads them.
    std::vector<CodeFieldRow> codeFieldTable();
    CodeFieldRow &row(CodeField field);
    const CodeFieldRow &row(CodeField field) const;
    // The row whose edit this is; null for any other object.
    CodeFieldRow *rowOf(const QObject *edit);
    // The value of a numeric code field.
    double valor(CodeField field) const;

    void buildPanel();
    void wire();
    void retranslateUi();
    void run(Output output);
    // A run refused: a warning, the focus back in `focus` and the silent
    // abort; in a run to a file, where nobody is there to answer a message
    // box, an error with `raised` (the message itself when empty).
    [[noreturn]] void recusa(Output output, const QString &message, QWidget *focus, const QString &raised = {});

    // The exit check of a code field: the name found for the code goes into
    // the field's label, then whatever the field decides for the rest of the
    // panel.
    void CodigoExit(CodeFieldRow &f);
    // The lookup of a code field: the code picked is written into the field
    // and its exit check runs, as if it had been typed.
    void CodigoClick(CodeFieldRow &f);
    // The label of a code at 0: "<Todos>" or "<Todas>" in the user's language.
    void mostraTodos(CodeFieldRow &f);
    // Looks a code up and writes the name found (or nothing) into the label.
    void mostraNome(CodeFieldRow &f, const QString &codigo);
    // A name label as the report prints it: the Portuguese "<Todos>" of a code
    // at 0, else the name shown.
    QString printedName(const CodeFieldRow &f) const;
    // Runs a lookup; null when the user cancelled.
    QVariant pesquisa(const QString &sql);

    void CarregaLinhasProducao();
    void abreLinhas();
    // The current row of Q_Linha (the line selected in DBLookupComboBox1).
    double idLinhaProducaoAtual() const;
    double empresaDaLinhaAtual() const;

    // The panel beyond the code fields.
    QDateEdit *edtDataInicial = nullptr;
    QDateEdit *edtDataFinal = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr;   // Q_Linha: ID_LINHA_PRODUCAO shown as DESCRICAO
    QWidget *pnlLocalProducao = nullptr;
    QCheckBox *cbListaCaixa = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *m_layoutChoice = nullptr;

    // The internal sequence of the commercial line chosen in Linha; it only
    // restricts the product lookup.
    double sequencial_linha = 0;

    std::unique_ptr<data::Query> Q_Linha;
    struct LinhaProducao
    {
        double id = 0;
        QString descricao;
        double codigoEmpresa = 0;
    };
    std::vector<LinhaProducao> m_linhas;

    std::vector<CodeFieldRow> m_codeFields;   // in tab order
    std::vector<std::pair<QLabel *, const char *>> m_captions;   // the field captions' source texts
    std::unique_ptr<PackingListRun> m_run;
    QString m_pdfFile;
    QString m_xlsxFile;
};

} // namespace romaneio::packinglist
