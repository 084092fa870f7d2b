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

#include <romaneio/forms/tf_print_form5.h>
#include <romaneio/form/lookup_statements.h>
#include <romaneio/layouts/filter_panel.h>
#include <romaneio/statements.h>

#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace romaneio::data {
class Query;
}
namespace romaneio::forms {
class TNumEdit;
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

    // Panel1, in tab order.
    forms::TNumEdit *edtEmpresa = nullptr;
    QToolButton *btnEmpresa = nullptr;
    QLabel *lblNomeEmpresa = nullptr;
    QDateEdit *edtDataInicial = nullptr;
    QDateEdit *edtDataFinal = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr;   // Q_Linha: ID_LINHA_PRODUCAO shown as DESCRICAO
    forms::TNumEdit *NumEdit1 = nullptr;      // Lote
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Label3 = nullptr;
    forms::TNumEdit *NumEdit3 = nullptr;      // Família
    QToolButton *SpeedButton3 = nullptr;
    QLabel *Label9 = nullptr;
    forms::TNumEdit *NumEdit4 = nullptr;      // Grupo
    QToolButton *SpeedButton4 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *NumEdit6 = nullptr;            // Linha (text)
    QToolButton *SpeedButton6 = nullptr;
    QLabel *Label14 = nullptr;
    forms::TNumEdit *NumEdit2 = nullptr;      // Produto
    QToolButton *SpeedButton2 = nullptr;
    QLabel *Label8 = nullptr;
    forms::TNumEdit *NumEdit5 = nullptr;      // Ordem Produção
    QToolButton *SpeedButton5 = nullptr;
    QLabel *Label12 = nullptr;
    // pnlLocalProducao
    QWidget *pnlLocalProducao = nullptr;
    forms::TNumEdit *edtLocalProducao = nullptr;
    QToolButton *btnLocalProducao = nullptr;
    QLabel *lblLocalProducao = nullptr;
    // Panel2
    QCheckBox *cbListaCaixa = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    int radioIndex() const;
    void setRadioIndex(int index);

    // The internal sequence of the commercial line chosen in Linha; it only
    // restricts the product lookup.
    double sequencial_linha = 0;

    // The report statement of the packing-list run.
    data::Query *Q_Relatorio = nullptr;
    std::unique_ptr<data::Query> Q_RelData;      // template, never opened
    std::unique_ptr<data::Query> Q_RelPeriodo;   // template, never opened
    std::unique_ptr<data::Query> Q_Linha;
    PackingListLayouts &layouts() const;

    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;

    // The exit check of a code field (edtEmpresa, NumEdit1 to NumEdit6,
    // edtLocalProducao): the name found for the code goes into the field's
    // label, then whatever the field decides for the rest of the panel.
    void CodigoExit(QLineEdit *edit);
    // The lookup of a code field: the code picked is written into the field
    // and its exit check runs, as if it had been typed.
    void CodigoClick(QLineEdit *edit);

    bool UsaProducaoPorLocal();
    void CarregaLinhasProducao();

    // The same run as "&Imprime", written to a PDF file without any dialog
    // (scheduled runs). The filters are those the panel holds.
    void ImprimeEmArquivo(const QString &pdfFile);

    // "E&xportar": the chosen layout's report statement, opened with the
    // panel's filters, goes to the export dialog (its rows to a workbook, or
    // the layout to PDF).
    void B_ExportarClick(QObject *sender);
    // The rows of the same run written to a workbook without any dialog.
    void ExportaPlanilha(const QString &xlsxFile);

    // FilterPanel, read by the layouts while pages are generated.
    Filters filterValues() const override;
    QString nameLabelText(NameLabel label) const override;
    QString empresaText() const override;
    QString empresaNameText() const override;
    QString linhaProducaoDescricao() const override;

    // The current row of Q_Linha (the line selected in DBLookupComboBox1).
    double idLinhaProducaoAtual() const;
    double empresaDaLinhaAtual() const;
    // Selects the production line with this id (0 = "0 - TODAS").
    void selecionaLinhaProducao(double idLinhaProducao);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Output { Screen, Printer, PdfFile, Export, WorkbookFile };
    void run(Output output);
    void buildPanel();
    void wire();
    void abreLinhas();
    // A code field and what its exit check and lookup need: the name label
    // shows `campo` of `tabela` where `chave` is the code (and `filtro`
    // holds), or `todos` at 0.
    struct CodeField
    {
        QLineEdit *edit;   // a forms::TNumEdit but for the Linha field
        QToolButton *button;
        QLabel *name;
        lookups::NameLookup nome;
        const char *todos;   // in Portuguese, as the report prints it
        std::function<QString()> pesquisa;   // the lookup dialog's statement
        std::function<QString()> filtro;     // the extra condition of the name lookup
        // The field's own rules: before the name lookup (a refusal aborts),
        // and after the label is written (looked up = a code other than 0).
        std::function<void()> antes;
        std::function<void(bool lookedUp)> depois;
        QWidget *focoNaPesquisa;   // the field the lookup focuses, when not the edit
    };
    const CodeField &codeField(const QObject *edit) const;
    void retranslateUi();
    // The label of a code at 0: "<Todos>" or "<Todas>" in the user's language.
    void mostraTodos(const CodeField &f);
    // A name label as the report prints it: the Portuguese "<Todos>" of a code
    // at 0, else the name shown.
    QString printedName(const QLabel *label) const;
    // Looks a code up and writes the name found (or nothing) into the label.
    void mostraNome(const CodeField &f, const QString &codigo);
    // Runs a lookup; null when the user cancelled.
    QVariant pesquisa(const QString &sql);

    struct LinhaProducao
    {
        double id = 0;
        QString descricao;
        double codigoEmpresa = 0;
    };
    std::vector<LinhaProducao> m_linhas;
    std::vector<CodeField> m_codeFields;   // in tab order
    std::vector<std::pair<QLabel *, const char *>> m_captions;   // the field captions' source texts
    QSet<const QLabel *> m_mostraTodos;   // name labels showing "<Todos>"/"<Todas>"
    QButtonGroup *m_layoutChoice = nullptr;
    std::unique_ptr<PackingListRun> m_run;
    QString m_pdfFile;
    QString m_xlsxFile;
};

} // namespace romaneio::packinglist
