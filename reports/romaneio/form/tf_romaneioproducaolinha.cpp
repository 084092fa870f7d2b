/*
 * Runs the packing-list form: the user fills in filters, and the form checks them, opens the
 * report and sends it to the screen, the printer, a PDF or a spreadsheet. The code fields are
 * described by a table of rows; buildPanel makes their widgets, wire connects them, and CodigoExit
 * and CodigoClick apply each row's rules. The production-line box is filled from Q_Linha for the
 * chosen company. run is where the output paths meet, and the layouts read the filters back
 * through filterValues and the label methods. The table must exist before the panel is built, and
 * the panel before wiring.
 */
#include <romaneio/form/tf_romaneioproducaolinha.h>

#include <romaneio/form/lookup_statements.h>

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/forms/dateedit.h>
#include <romaneio/forms/guard.h>
#include <romaneio/forms/planilha_relatorio.h>
#include <romaneio/forms/tnumedit.h>
#include <romaneio/layouts/packing_list_layouts.h>
#include <romaneio/layouts/packing_list_run.h>
#include <romaneio/lookup/tf_pesquisaglobal5.h>
#include <romaneio/report/report.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <stdexcept>

namespace romaneio::packinglist {

namespace {

// The printed header repeats the name labels, and the report stays in
// Portuguese: a label at 0 shows these in the user's language, and the
// report reads them as they are here.
const char *const kTodos = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha", "<Todos>");
const char *const kTodas = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha", "<Todas>");
// The trailing blank belongs to the message as shown on screen; run passes a trimmed, untranslated
// copy for the file outputs.
const char *const kInformeFamilia = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha", "É necessário informar a família! ");
const char *const kPeriodoInvertido = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha",
                                                        "A data inicial é posterior à data final. Por favor, verifique!");

// ORA-00942 (table or view does not exist) and ORA-00904 (invalid
// identifier), as the server's code or, through ODBC, in its text.
bool missingObject(const data::DatabaseError &e)
{
    // A nonzero code decides alone; the message text is searched just when the error carries no
    // code.
    if (e.code() != 0)
        return e.code() == 942 || e.code() == 904;
    return e.message().contains(QLatin1String("ORA-00942")) || e.message().contains(QLatin1String("ORA-00904"));
}

// Goes through an integer so that a long code keeps its digits: 1234567 held as a double would
// otherwise print as "1.23457e+06". Any fraction is cut off.
QString codeText(double v)
{
    return QString::number(qint64(v));
}

// A search glyph for the lookup buttons, drawn by the style's own icon set
// when it has one.
QIcon lookupIcon(const QWidget *w)
{
    // The icon theme is asked first; the style's standard icon is the fallback when the theme has
    // no "edit-find".
    QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find"));
    return icon.isNull() ? w->style()->standardIcon(QStyle::SP_FileDialogContentsView) : icon;
}

} // namespace

// One code field of the panel and everything it takes part in: its row of the
// panel (caption, edit, lookup button and name label, under the object names
// the screen tests find them by), its lookup, the name lookup of its exit
// check with the field's own rules around it, the filter it feeds and the
// header label that prints its name. Each setter names what a row of the
// table sets.
struct TF_RomaneioProducaoLinha::CodeFieldRow
{
    // Where the row sits: above the production dates, below the production
    // line, or alone in pnlLocalProducao (shown only for companies that
    // produce by place).
    enum class Where { AboveDates, BelowLines, PlacePanel };

    CodeFieldRow(CodeField field, const char *captionText) : id(field), caption(captionText) {}

    // The names are kept as bare pointers and read later by buildPanel, so pass string literals.
    // Like the other setters it returns the row, which lets the table chain the calls.
    CodeFieldRow &widgets(const char *editObject, const char *buttonObject, const char *labelObject)
    {
        editName = editObject;
        buttonName = buttonObject;
        labelName = labelObject;
        return *this;
    }
    CodeFieldRow &at(Where w)
    {
        where = w;
        return *this;
    }
    // A plain text edit with the initial text "0" rather than a numeric edit.
    CodeFieldRow &plainText()
    {
        text = true;
        return *this;
    }
    CodeFieldRow &allAs(const char *todosText)
    {
        todos = todosText;
        return *this;
    }
    // The condition is a function because it depends on other fields; mostraNome calls it at each
    // lookup, so it sees their values at that moment.
    CodeFieldRow &namedFrom(const lookups::NameLookup &lookup, std::function<QString()> condition = {})
    {
        nome = lookup;
        condicao = std::move(condition);
        return *this;
    }
    // Called on each click of the lookup button, so the statement reflects the filters as they
    // stand then.
    CodeFieldRow &picksFrom(std::function<QString()> statement)
    {
        pesquisa = std::move(statement);
        return *this;
    }
    CodeFieldRow &picksWithFocusIn(CodeField field)
    {
        focoNaPesquisa = field;
        return *this;
    }
    CodeFieldRow &checksFirst(std::function<void()> rule)
    {
        antes = std::move(rule);
        return *this;
    }
    CodeFieldRow &thenDoes(std::function<void(bool lookedUp)> rule)
    {
        depois = std::move(rule);
        return *this;
    }
    // The filter takes the numeric edit's value, or the edit's text.
    CodeFieldRow &feeds(double Filters::*member)
    {
        // For rows with a numeric edit: filterValues reads the value through number, which is null
        // in a plain text row. Those rows must use the QString overload.
        numberFilter = member;
        return *this;
    }
    CodeFieldRow &feeds(QString Filters::*member)
    {
        // Takes the edit's text as it stands, which works for both kinds of edit.
        textFilter = member;
        return *this;
    }
    CodeFieldRow &printedAs(NameLabel label)
    {
        impresso = label;
        return *this;
    }

    CodeField id;
    const char *caption;
    const char *editName = nullptr;
    const char *buttonName = nullptr;
    const char *labelName = nullptr;
    Where where = Where::BelowLines;
    bool text = false;
    // Kept as the source text and not translated here: mostraTodos and retranslateUi translate it
    // for the screen, and printedName hands it out unchanged.
    const char *todos = nullptr;   // in Portuguese, as the report prints it
    lookups::NameLookup nome;
    std::function<QString()> condicao;   // the extra condition of the name lookup
    std::function<QString()> pesquisa;   // the lookup dialog's statement
    std::optional<CodeField> focoNaPesquisa;   // the field the lookup focuses, when not its own
    // The field's own rules: before the name lookup (a refusal aborts), and
    // after the label is written (looked up = a code other than 0).
    std::function<void()> antes;
    std::function<void(bool lookedUp)> depois;
    double Filters::*numberFilter = nullptr;
    QString Filters::*textFilter = nullptr;
    // Left empty for the company and the production place; the company's name is read through
    // empresaNameText instead.
    std::optional<NameLabel> impresso;

    // Made with the panel.
    QLineEdit *edit = nullptr;
    // Null in a plain text row, so test it before use; valor() does not.
    forms::TNumEdit *number = nullptr;   // the edit, but for a plain text field
    QToolButton *button = nullptr;
    QLabel *name = nullptr;
    // Must be kept in step with each write to the label: retranslateUi uses it to tell a caption
    // to translate from a name out of the database, and printedName to choose the text for the
    // report.
    bool labelTodos = false;   // the label shows "<Todos>"/"<Todas>"
};

TF_RomaneioProducaoLinha::TF_RomaneioProducaoLinha(QWidget *parent)
    : forms::TF_Print_Form5(parent),
      Q_Linha(std::make_unique<data::Query>())
{
    setObjectName(QStringLiteral("F_RomaneioProducaoLinha"));

    Q_Linha->setSqlText(linhaSql());
    // Declared as an integer with default 0; the company goes in as a float
    // before each open.
    Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setDataType(data::FieldType::Integer);
    Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setAsInteger(0);

    m_run = std::make_unique<PackingListRun>(*this);

    // The rows come first because buildPanel stores the widgets in them; wire then needs those
    // widgets, and retranslateUi fills in the captions that buildPanel left empty.
    m_codeFields = codeFieldTable();
    buildPanel();
    wire();
    retranslateUi();
}

// Defined here, where CodeFieldRow is complete, because destroying the vector of rows needs the
// full type.
TF_RomaneioProducaoLinha::~TF_RomaneioProducaoLinha() = default;

PackingListLayouts &TF_RomaneioProducaoLinha::layouts() const
{
    return m_run->layouts();
}

const data::Query &TF_RomaneioProducaoLinha::Q_Relatorio() const
{
    return m_run->query();
}

// ---- the code fields ---------------------------------------------------------

std::vector<TF_RomaneioProducaoLinha::CodeFieldRow> TF_RomaneioProducaoLinha::codeFieldTable()
{
    using Where = CodeFieldRow::Where;
    // The order of the rows is also their order on the screen and in the tab sequence, within each
    // Where group.
    std::vector<CodeFieldRow> table;
    table.push_back(CodeFieldRow(CodeField::Empresa, QT_TR_NOOP("Empresa"))
                        .widgets("edtEmpresa", "btnEmpresa", "lblNomeEmpresa")
                        .at(Where::AboveDates)
                        .allAs(kTodas)
                        .namedFrom(lookups::nomeEmpresa())
                        .picksFrom([] { return lookups::empresa(); })
                        .thenDoes([this](bool) {
                            // Runs on each completed exit from the company field, also with code
                            // 0, since both the place panel and the production lines depend on the
                            // company.
                            pnlLocalProducao->setVisible(UsaProducaoPorLocal());
                            CarregaLinhasProducao();
                        })
                        .feeds(&Filters::empresa));
    table.push_back(CodeFieldRow(CodeField::Lote, QT_TR_NOOP("Lote"))
                        .widgets("NumEdit1", "SpeedButton1", "Label3")
                        .allAs(kTodos)
                        .namedFrom(lookups::nomeLote(),
                                   [this] {
                                       // A lot number is unique within a company: with a line of
                                       // one company selected, the lot is looked up among that
                                       // company's lots.
                                       const double empresa = empresaDaLinhaAtual();
                                       // A line of company 3 gives " codigo_empresa = 3"; without
                                       // a line, or with one whose company is 0, the lot is looked
                                       // up with no extra condition.
                                       return empresa != 0 ? QStringLiteral(" codigo_empresa = ") + codeText(empresa)
                                                           : QString();
                                   })
                        .picksFrom([] { return lookups::lote(); })
                        .feeds(&Filters::lote)
                        .printedAs(NameLabel::Lote));
    table.push_back(CodeFieldRow(CodeField::Familia, QT_TR_NOOP("Família"))
                        .widgets("NumEdit3", "SpeedButton3", "Label9")
                        .allAs(kTodas)
                        .namedFrom(lookups::nomeFamilia())
                        .picksFrom([] { return lookups::familia(); })
                        .thenDoes([this](bool lookedUp) {
                            // Onward to the family's groups when moving
                            // forward; Shift+Tab and a click go where asked.
                            if (!lookedUp || row(CodeField::Familia).number->exitReason() != Qt::TabFocusReason)
                                return;
                            // The group field is enabled before it gets the focus, as Qt gives no
                            // focus to a disabled widget.
                            const CodeFieldRow &grupo = row(CodeField::Grupo);
                            grupo.edit->setEnabled(true);
                            grupo.button->setEnabled(true);
                            grupo.edit->setFocus();
                        })
                        .feeds(&Filters::familia)
                        .printedAs(NameLabel::Familia));
    table.push_back(CodeFieldRow(CodeField::Grupo, QT_TR_NOOP("Grupo"))
                        .widgets("NumEdit4", "SpeedButton4", "Label10")
                        .allAs(kTodos)
                        .namedFrom(lookups::nomeGrupo(),
                                   [this] {
                                       // A group is looked up within the family typed, so the same
                                       // group code can name different groups in different
                                       // families.
                                       return QStringLiteral("codigo_familia = ") + codeText(valor(CodeField::Familia));
                                   })
                        .picksFrom([this] { return lookups::grupo(qint64(valor(CodeField::Familia))); })
                        .checksFirst([this] {
                            // Runs before the name lookup and for a group other than 0. Without a
                            // family the lookup would search for codigo_familia = 0, so the user
                            // is sent back to the family field.
                            if (valor(CodeField::Familia) == 0)
                                recusa(Output::Screen, tr(kInformeFamilia), row(CodeField::Familia).edit);
                        })
                        .feeds(&Filters::grupo)
                        .printedAs(NameLabel::Grupo));
    table.push_back(CodeFieldRow(CodeField::Linha, QT_TR_NOOP("Linha"))
                        .widgets("NumEdit6", "SpeedButton6", "Label14")
                        .plainText()
                        .allAs(kTodas)
                        .namedFrom(lookups::nomeLinha())
                        .picksFrom([] { return lookups::linha(); })
                        // The line is chosen on the way to the product.
                        .picksWithFocusIn(CodeField::Produto)
                        .thenDoes([this](bool lookedUp) {
                            const CodeFieldRow &linha = row(CodeField::Linha);
                            // mostraNome has just written the label, so an empty one means that
                            // the code gave no name and there is no number to fetch. The product
                            // lookup filters by this number and not by the line code.
                            if (lookedUp && !linha.name->text().isEmpty())
                                sequencial_linha = data::BuscaValor(lookups::sequencialLinha().tabela,
                                                                    lookups::sequencialLinha().campo,
                                                                    lookups::sequencialLinha().chave, QString(),
                                                                    linha.edit->text())
                                                       .toDouble();
                        })
                        .feeds(&Filters::linha)
                        .printedAs(NameLabel::Linha));
    table.push_back(CodeFieldRow(CodeField::Produto, QT_TR_NOOP("Produto"))
                        .widgets("NumEdit2", "SpeedButton2", "Label8")
                        .allAs(kTodos)
                        .namedFrom(lookups::nomeProduto())
                        .picksFrom([this] {
                            // Family, group and line narrow the list of products; each of them at
                            // 0 leaves its filter open.
                            return lookups::produto(qint64(valor(CodeField::Familia)), qint64(valor(CodeField::Grupo)),
                                                    qint64(sequencial_linha));
                        })
                        // As typed: the report binds the product code as text.
                        .feeds(&Filters::produto)
                        .printedAs(NameLabel::Produto));
    table.push_back(CodeFieldRow(CodeField::OrdemProducao, QT_TR_NOOP("Ordem Produção"))
                        .widgets("NumEdit5", "SpeedButton5", "Label12")
                        .allAs(kTodas)
                        .namedFrom(lookups::nomeOrdemProducao())
                        .picksFrom([this] {
                            // The dates are read at the click, so the orders offered follow the
                            // period currently entered.
                            return lookups::ordemProducao(edtDataInicial->date(), edtDataFinal->date());
                        })
                        .feeds(&Filters::ordem)
                        .printedAs(NameLabel::Ordem));
    table.push_back(CodeFieldRow(CodeField::LocalProducao, QT_TR_NOOP("Local de Produção"))
                        .widgets("edtLocalProducao", "btnLocalProducao", "lblLocalProducao")
                        .at(Where::PlacePanel)
                        .allAs(kTodos)
                        .namedFrom(lookups::nomeLocalProducao())
                        .picksFrom([] { return lookups::localProducao(); })
                        .feeds(&Filters::local));
    return table;
}

TF_RomaneioProducaoLinha::CodeFieldRow &TF_RomaneioProducaoLinha::row(CodeField field)
{
    // The cast is sound because this overload is called on a non-const form, whose rows are not
    // const either.
    return const_cast<CodeFieldRow &>(std::as_const(*this).row(field));
}

const TF_RomaneioProducaoLinha::CodeFieldRow &TF_RomaneioProducaoLinha::row(CodeField field) const
{
    for (const CodeFieldRow &f : m_codeFields)
        if (f.id == field)
            return f;
    // Reaching this means that a CodeField value has no row in codeFieldTable: a programming
    // error, not something the user can cause.
    throw std::logic_error("a code field missing from the packing-list form's table");
}

// Returns null for an object that is not one of the code edits; eventFilter relies on that to pass
// such events on.
TF_RomaneioProducaoLinha::CodeFieldRow *TF_RomaneioProducaoLinha::rowOf(const QObject *edit)
{
    for (CodeFieldRow &f : m_codeFields)
        if (f.edit == edit)
            return &f;
    return nullptr;
}

double TF_RomaneioProducaoLinha::valor(CodeField field) const
{
    // Valid for rows with a numeric edit. The line field is plain text and has no number, so read
    // its edit instead.
    return row(field).number->value();
}

// ---- the panel -------------------------------------------------------------

void TF_RomaneioProducaoLinha::buildPanel()
{
    auto *outer = new QVBoxLayout(clientArea());
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(8);

    QFont nameFont = font();
    nameFont.setBold(true);
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));

    const int captionWidth = fontMetrics().horizontalAdvance(QStringLiteral("Linha de Produção")) + 16;
    const int editWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16;

    // Both grids get the same caption width, so the row in pnlLocalProducao lines up with those of
    // Panel1 though they are separate layouts. Column 3, the name, takes the spare width.
    auto makeGrid = [&](QWidget *panel) {
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(5);
        grid->setColumnMinimumWidth(0, captionWidth);
        grid->setColumnStretch(3, 1);
        return grid;
    };
    auto caption = [&](QWidget *panel, const char *text) {
        auto *l = new QLabel(panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label stays empty here. retranslateUi sets the text from this list, at first and
        // again after each change of language.
        m_captions.push_back({l, text});
        return l;
    };
    auto codeEdit = [&](QWidget *panel, CodeFieldRow &f) {
        if (f.text) {
            // Starts at "0" like the numeric fields, so CodigoExit reads an untouched field as no
            // restriction.
            f.edit = new QLineEdit(QStringLiteral("0"), panel);
            f.edit->setMaxLength(10);
        } else {
            f.number = new forms::TNumEdit(panel);
            f.number->setDecimals(0);
            f.number->setShowSeparator(false);
            f.edit = f.number;
        }
        f.edit->setObjectName(QLatin1String(f.editName));
        f.edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f.edit->setFixedWidth(editWidth);
        if (f.number)
            f.number->setValue(0);
    };
    auto button = [&](QWidget *panel, const char *name) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        // A click on the button does not move the focus by itself; CodigoClick puts it where the
        // row wants it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(lookupIcon(this));
        return b;
    };
    auto nameLabel = [&](QWidget *panel, const char *name) {
        auto *l = new QLabel(panel);
        l->setObjectName(QLatin1String(name));
        l->setFont(nameFont);
        l->setPalette(navy);
        l->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        return l;
    };
    // The panel's fields in tab order, as they are laid out; the lookup
    // buttons take no focus.
    std::vector<QWidget *> tabOrder;
    auto codeRows = [&](QWidget *panel, QGridLayout *g, int &row, CodeFieldRow::Where where) {
        for (CodeFieldRow &f : m_codeFields) {
            if (f.where != where)
                continue;
            codeEdit(panel, f);
            f.button = button(panel, f.buttonName);
            f.name = nameLabel(panel, f.labelName);
            g->addWidget(caption(panel, f.caption), row, 0);
            g->addWidget(f.edit, row, 1);
            g->addWidget(f.button, row, 2);
            g->addWidget(f.name, row, 3);
            ++row;
            tabOrder.push_back(f.edit);
        }
    };

    auto *panel1 = new QWidget(clientArea());
    panel1->setObjectName(QStringLiteral("Panel1"));
    QGridLayout *g = makeGrid(panel1);
    int row = 0;
    codeRows(panel1, g, row, CodeFieldRow::Where::AboveDates);

    auto *dates = new QWidget(panel1);
    auto *datesBox = new QHBoxLayout(dates);
    datesBox->setContentsMargins(0, 0, 0, 0);
    auto dateEdit = [&](const QString &name) {
        auto *d = new forms::DateEdit(dates);
        d->setObjectName(name);
        d->setDate(QDate::currentDate());
        return d;
    };
    edtDataInicial = dateEdit(QStringLiteral("edtDataInicial"));
    edtDataFinal = dateEdit(QStringLiteral("edtDataFinal"));
    datesBox->addWidget(edtDataInicial);
    auto *ate = new QLabel(dates);
    m_captions.push_back({ate, QT_TR_NOOP("a")});
    datesBox->addWidget(ate);
    datesBox->addWidget(edtDataFinal);
    datesBox->addStretch(1);
    g->addWidget(caption(panel1, QT_TR_NOOP("Data de Produção")), row, 0);
    // Spans columns 1 to 3, the space of edit, button and name in the code rows.
    g->addWidget(dates, row, 1, 1, 3);
    ++row;
    tabOrder.push_back(edtDataInicial);
    tabOrder.push_back(edtDataFinal);

    DBLookupComboBox1 = new QComboBox(panel1);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumContentsLength(40);
    DBLookupComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    g->addWidget(caption(panel1, QT_TR_NOOP("Linha de Produção")), row, 0);
    g->addWidget(DBLookupComboBox1, row, 1, 1, 3);
    ++row;
    tabOrder.push_back(DBLookupComboBox1);

    codeRows(panel1, g, row, CodeFieldRow::Where::BelowLines);
    outer->addWidget(panel1);

    pnlLocalProducao = new QWidget(clientArea());
    pnlLocalProducao->setObjectName(QStringLiteral("pnlLocalProducao"));
    int placeRow = 0;
    codeRows(pnlLocalProducao, makeGrid(pnlLocalProducao), placeRow, CodeFieldRow::Where::PlacePanel);
    outer->addWidget(pnlLocalProducao);

    auto *panel2 = new QWidget(clientArea());
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *p2 = new QHBoxLayout(panel2);
    p2->setContentsMargins(0, 4, 0, 0);
    p2->setSpacing(16);
    cbListaCaixa = new QCheckBox(panel2);
    cbListaCaixa->setObjectName(QStringLiteral("cbListaCaixa"));
    cbListaCaixa->setChecked(true);
    p2->addWidget(cbListaCaixa, 0, Qt::AlignTop);
    RadioGroup1 = new QGroupBox(panel2);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *radios = new QVBoxLayout(RadioGroup1);
    m_layoutChoice = new QButtonGroup(this);
    // The ids 0 to 2 given here are what radioIndex returns and setRadioIndex accepts;
    // retranslateUi assigns the captions by the same index, so the three must stay in the same
    // order.
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(RadioGroup1);
        r->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        m_layoutChoice->addButton(r, i);
        radios->addWidget(r);
    }
    m_layoutChoice->button(0)->setChecked(true);
    p2->addWidget(RadioGroup1);
    p2->addStretch(1);
    outer->addWidget(panel2);
    outer->addStretch(1);
    tabOrder.push_back(cbListaCaixa);
    tabOrder.push_back(m_layoutChoice->button(0));

    // Qt sets the tab order in pairs, so each widget is linked to the one before it. This works
    // once all the widgets exist.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TF_RomaneioProducaoLinha::wire()
{
    // F3 on a code field runs its lookup button (eventFilter); a plain text
    // field's exit check runs when it loses the focus, as the numeric edits'
    // do on their exit.
    for (CodeFieldRow &f : m_codeFields) {
        // The handlers keep the field's id and look the row up when they run, so they hold no
        // pointer into the vector.
        const CodeField id = f.id;
        if (f.number)
            f.number->onExit = [this, id](forms::TNumEdit &) { CodigoExit(row(id)); };
        connect(f.button, &QToolButton::clicked, this, forms::guarded([this, id] { CodigoClick(row(id)); }));
        f.edit->installEventFilter(this);
    }
    // The packing list is also wanted in a spreadsheet.
    B_Exportar->setVisible(true);
    connect(B_Exportar, &QToolButton::clicked, this, forms::guarded([this] { B_ExportarClick(B_Exportar); }));
    // The fields start at 0, so each label starts with its "all" text, which also sets labelTodos
    // for the retranslateUi that follows.
    for (CodeFieldRow &f : m_codeFields)
        mostraTodos(f);
}

void TF_RomaneioProducaoLinha::retranslateUi()
{
    setWindowTitle(tr("Romaneio de Produção"));
    for (const auto &[label, text] : m_captions)
        label->setText(tr(text));
    for (const CodeFieldRow &f : m_codeFields) {
        f.button->setToolTip(tr("Pesquisar (F3)"));
        // A name looked up in the database has no translation and stays; just the "all" texts
        // change with the language.
        if (f.labelTodos)
            f.name->setText(tr(f.todos));
    }
    cbListaCaixa->setText(tr("Listar caixas estornadas pela requisição de produtos"));
    RadioGroup1->setTitle(tr("Opções de Impressão"));
    const char *const layouts[] = {QT_TR_NOOP("Analítico"), QT_TR_NOOP("Sintético por Data"),
                                   QT_TR_NOOP("Sintético por Período")};
    for (int i = 0; i < 3; ++i)
        m_layoutChoice->button(i)->setText(tr(layouts[i]));
}

void TF_RomaneioProducaoLinha::mostraTodos(CodeFieldRow &f)
{
    f.name->setText(tr(f.todos));
    f.labelTodos = true;
}

bool TF_RomaneioProducaoLinha::eventFilter(QObject *watched, QEvent *event)
{
    if (CodeFieldRow *f = rowOf(watched)) {
        // F3 is consumed here, so neither the edit nor the base form sees it. Clicking the button
        // in code takes the same path as the mouse.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
            f->button->click();
            return true;
        }
        // Numeric edits report their exit through onExit, so this branch serves the plain text
        // field. The event is still passed on below, as the edit must handle its own loss of
        // focus.
        if (!f->number && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Switching windows or opening a menu is not leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                forms::runGuarded([this, f] { CodigoExit(*f); });
        }
    }
    return forms::TF_Print_Form5::eventFilter(watched, event);
}

void TF_RomaneioProducaoLinha::changeEvent(QEvent *event)
{
    forms::TF_Print_Form5::changeEvent(event);
    // After the base, which gives the window its own title.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

int TF_RomaneioProducaoLinha::radioIndex() const
{
    // Gives -1 when no button is checked; buildPanel checks the first one.
    return m_layoutChoice->checkedId();
}

void TF_RomaneioProducaoLinha::setRadioIndex(int index)
{
    // An index without a button is ignored and the present choice stays.
    if (QAbstractButton *b = m_layoutChoice->button(index))
        b->setChecked(true);
}

void TF_RomaneioProducaoLinha::setPeriodo(const QDate &dataInicial, const QDate &dataFinal)
{
    edtDataInicial->setDate(dataInicial);
    edtDataFinal->setDate(dataFinal);
}

std::pair<QDate, QDate> TF_RomaneioProducaoLinha::datasAceitas() const
{
    // Both date fields hold the same range.
    return {edtDataInicial->minimumDate(), edtDataInicial->maximumDate()};
}

void TF_RomaneioProducaoLinha::setListaCaixa(bool listar)
{
    cbListaCaixa->setChecked(listar);
}

bool TF_RomaneioProducaoLinha::mostraLocalProducao() const
{
    // Hidden, not invisible: the form may be run without being shown.
    return !pnlLocalProducao->isHidden();
}

// ---- defaults and production lines ------------------------------------------

void TF_RomaneioProducaoLinha::FormShow(QObject *sender)
{
    forms::TF_Print_Form5::FormShow(sender);
    // The company field may still be 0 here; UsaProducaoPorLocal then asks about the current
    // company, which is the one filled in next.
    pnlLocalProducao->setVisible(UsaProducaoPorLocal());
    CodeFieldRow &empresa = row(CodeField::Empresa);
    empresa.number->setValue(data::GetEmpresaAtual().toDouble());
    // Writes the name directly instead of through CodigoExit, since the panel and the lines are
    // set up by the other calls here.
    mostraNome(empresa, codeText(empresa.number->value()));
    CarregaLinhasProducao();
    // The server's date, so the default period does not depend on the workstation's clock.
    edtDataInicial->setDate(data::GetDataHoraServidor().date());
    edtDataFinal->setDate(data::GetDataHoraServidor().date());
    // If no line has the id 0, this falls back to the first entry.
    selecionaLinhaProducao(0);
    Q_Linha->close();
    abreLinhas();
    // No line is chosen yet, and with 0 the product lookup offers the products of all lines.
    sequencial_linha = 0;
    edtDataInicial->setFocus();
}

bool TF_RomaneioProducaoLinha::UsaProducaoPorLocal()
{
    try {
        const double codigo = valor(CodeField::Empresa);
        // A code of 0 stands for the current company here, so the query is bound to a real
        // company.
        const QVariant empresa = data::Iif(codigo == 0, data::GetEmpresaAtual(), codigo);
        data::Query q;
        q.setSqlText(lookups::producaoPorLocal());
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa.toDouble());
        q.open();
        // A company without a row in the parameters counts as not producing by place.
        return !q.eof() && q.fieldByName(QStringLiteral("producao_por_local")).asInteger() == 1;
    } catch (const data::DatabaseError &e) {
        // A database without the parameter (no such table or column) simply
        // has no production places; anything else, a lost connection
        // included, is an error the user must see.
        if (missingObject(e))
            return false;
        throw;
    }
}

void TF_RomaneioProducaoLinha::CarregaLinhasProducao()
{
    Q_Linha->close();
    // The new company is bound while the query is closed and takes effect when abreLinhas opens
    // it.
    Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(valor(CodeField::Empresa));
    abreLinhas();
}

void TF_RomaneioProducaoLinha::abreLinhas()
{
    // Read first, because it needs both the box's index and m_linhas, and both are replaced below.
    const double selected = idLinhaProducaoAtual();
    Q_Linha->open();
    m_linhas.clear();
    // The columns are located once after opening instead of by name for each row.
    const int id = Q_Linha->fieldIndex(QStringLiteral("id_linha_producao"));
    const int descricao = Q_Linha->fieldIndex(QStringLiteral("descricao"));
    const int empresa = Q_Linha->fieldIndex(QStringLiteral("codigo_empresa"));
    for (; !Q_Linha->eof(); Q_Linha->next())
        m_linhas.push_back({Q_Linha->field(id).asFloat(), Q_Linha->field(descricao).asString(),
                            Q_Linha->field(empresa).asFloat()});

    // Clearing and refilling would otherwise signal a change of selection for each intermediate
    // state.
    const QSignalBlocker block(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    int current = 0;
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        // Entry i of the box is m_linhas[i]; the methods that read the current line index the
        // vector by the box's position, so both must be filled in the same order.
        DBLookupComboBox1->addItem(m_linhas[i].descricao, m_linhas[i].id);
        if (m_linhas[i].id == selected)
            current = int(i);
    }
    // With 20 selected before, a new list of 5 and 20 selects index 1; a list without 20 selects
    // its first line, and an empty one selects nothing.
    DBLookupComboBox1->setCurrentIndex(m_linhas.empty() ? -1 : current);
}

// Tells whether the id was found. When it was not, the first line is selected, or none if the box
// is empty.
bool TF_RomaneioProducaoLinha::selecionaLinhaProducao(double idLinhaProducao)
{
    const int i = DBLookupComboBox1->findData(idLinhaProducao);
    DBLookupComboBox1->setCurrentIndex(i >= 0 ? i : (DBLookupComboBox1->count() ? 0 : -1));
    return i >= 0;
}

double TF_RomaneioProducaoLinha::idLinhaProducaoAtual() const
{
    const int i = DBLookupComboBox1->currentIndex();
    // Without a selected line the id is 0, and that value goes into the filters as it is.
    return i >= 0 && size_t(i) < m_linhas.size() ? m_linhas[size_t(i)].id : 0;
}

double TF_RomaneioProducaoLinha::empresaDaLinhaAtual() const
{
    const int i = DBLookupComboBox1->currentIndex();
    // The company that owns the selected line, which may be used even while the company field is
    // 0; the lot lookup depends on it.
    return i >= 0 && size_t(i) < m_linhas.size() ? m_linhas[size_t(i)].codigoEmpresa : 0;
}

// ---- exit checks -------------------------------------------------------------

void TF_RomaneioProducaoLinha::mostraNome(CodeFieldRow &f, const QString &codigo)
{
    // Only rows with an extra condition pass one; for the others the key column alone finds the
    // name.
    const QVariant nome = data::BuscaValor(f.nome.tabela, f.nome.campo, f.nome.chave,
                                           f.condicao ? f.condicao() : QString(), codigo);
    // A code that is not found leaves the label empty, and this does not refuse the code.
    f.name->setText(nome.isNull() ? QString() : nome.toString());
    f.labelTodos = false;
}

void TF_RomaneioProducaoLinha::CodigoExit(CodeFieldRow &f)
{
    // A plain text field left empty names nothing.
    const QString codigo = f.number ? codeText(f.number->value()) : f.edit->text();
    // Three cases follow: an empty text clears the label, 0 shows the "all" text, and other codes
    // are looked up. A numeric field gives at least "0", so the empty case belongs to the plain
    // text field.
    const bool lookedUp = !codigo.isEmpty() && codigo != QLatin1String("0");
    if (codigo.isEmpty()) {
        f.name->clear();
        f.labelTodos = false;
    } else if (!lookedUp) {
        mostraTodos(f);
    } else {
        // A refusal leaves by an exception, so the label keeps its old text and the rule after the
        // lookup does not run.
        if (f.antes)
            f.antes();
        mostraNome(f, codigo);
    }
    // Also called for 0 and for an empty field, with lookedUp false; the company's rule depends on
    // that to reload the lines.
    if (f.depois)
        f.depois(lookedUp);
}

// Puts a code into its field and runs the exit check, so a code set this way goes through the same
// rules and gets the same name label as one typed by the user.
void TF_RomaneioProducaoLinha::informaCodigo(CodeField field, const QVariant &codigo)
{
    CodeFieldRow &f = row(field);
    if (f.number)
        f.number->setValue(codigo.toDouble());
    else
        f.edit->setText(codigo.toString());
    CodigoExit(f);
}

// ---- lookups -------------------------------------------------------------------

QVariant TF_RomaneioProducaoLinha::pesquisa(const QString &sql)
{
    std::unique_ptr<lookup::TF_PesquisaGlobal5> own;
    // An existing shared dialog is used when there is one. Otherwise a dialog is made for this
    // call and destroyed on return through own.
    lookup::TF_PesquisaGlobal5 *dialog = lookup::F_PesquisaGlobal5;
    if (!dialog) {
        own = std::make_unique<lookup::TF_PesquisaGlobal5>(this);
        dialog = own.get();
    }
    return dialog->Open(sql, 1, 2, 3, lookup::pgWordSearch, QString());
}

void TF_RomaneioProducaoLinha::CodigoClick(CodeFieldRow &f)
{
    (f.focoNaPesquisa ? row(*f.focoNaPesquisa).edit : f.edit)->setFocus();
    // The focus is set before the dialog opens. For the line field it goes to the product field,
    // while the chosen code still goes into the line field. A null result means nothing was chosen
    // and leaves the field as it was.
    const QVariant chosen = pesquisa(f.pesquisa());
    if (!chosen.isNull())
        informaCodigo(f.id, chosen);
}

// ---- the run ---------------------------------------------------------------------

void TF_RomaneioProducaoLinha::B_VisualizaClick(QObject *sender)
{
    forms::TF_Print_Form5::B_VisualizaClick(sender);
    // Any sender other than the print button, null included, leads to the preview.
    run(sender == B_Imprime ? Output::Printer : Output::Screen);
}

void TF_RomaneioProducaoLinha::B_ImprimeClick(QObject *sender)
{
    // Both report buttons lead to the same handler, told apart by the sender.
    B_VisualizaClick(sender);
}

void TF_RomaneioProducaoLinha::ImprimeEmArquivo(const QString &pdfFile)
{
    // Kept in a member because run receives just the kind of output; it must be set before the
    // call.
    m_pdfFile = pdfFile;
    run(Output::PdfFile);
}

void TF_RomaneioProducaoLinha::B_ExportarClick(QObject *)
{
    forms::leaveActiveControl(this);
    run(Output::Export);
}

void TF_RomaneioProducaoLinha::ExportaPlanilha(const QString &xlsxFile)
{
    // Stored for run in the same way as the PDF name; this output writes the workbook without
    // asking the user for anything here.
    m_xlsxFile = xlsxFile;
    run(Output::WorkbookFile);
}

void TF_RomaneioProducaoLinha::recusa(Output output, const QString &message, QWidget *focus, const QString &raised)
{
    // The file outputs show no message box: the refusal is thrown with the text in raised, or with
    // message when raised is empty. The other outputs, Export included, warn the user and put the
    // focus on the field at fault before aborting.
    if (output == Output::PdfFile || output == Output::WorkbookFile)
        throw std::runtime_error((raised.isEmpty() ? message : raised).toStdString());
    QMessageBox::warning(this, tr(".:: Advertência ::."), message);
    focus->setFocus();
    forms::abortSilently();
}

void TF_RomaneioProducaoLinha::run(Output output)
{
    // Group codes belong to a family, so group 12 with family 0 is refused. It is checked again
    // here because the family may have been set back to 0 after the group was accepted.
    if (valor(CodeField::Familia) == 0 && valor(CodeField::Grupo) != 0)
        recusa(output, tr(kInformeFamilia), row(CodeField::Familia).edit,
               QString::fromUtf8(kInformeFamilia).trimmed());
    // A period that ends before it starts holds no production: a report of
    // headers alone would read as a period without any.
    if (edtDataInicial->date() > edtDataFinal->date())
        recusa(output, tr(kPeriodoInvertido), edtDataInicial);
    // A company typed by code that the user may not see, or none at all:
    // the report would print its name over no rows.
    if (const QString recusada = lookups::empresaRecusada(valor(CodeField::Empresa)); !recusada.isEmpty())
        recusa(output, recusada, row(CodeField::Empresa).edit);

    const Layout layout = this->layout();
    // A pointer, because the report is opened inside the block below and used after it.
    report::Report *opened = nullptr;
    {
        // The block ends the wait cursor once the report is open, before a preview or export
        // window appears.
        forms::WaitCursor wait;
        opened = &m_run->open(layout);
    }
    report::Report &report = *opened;

    switch (output) {
    // Printing and PDF are left entirely to m_run. The other outputs go on below, where this
    // method works with the query itself.
    case Output::Printer:
        m_run->toPrinter();
        return;
    case Output::PdfFile:
        m_run->toPdf(m_pdfFile);
        return;
    case Output::Export:
    case Output::WorkbookFile:
    case Output::Screen:
        break;
    }
    // The rows and the preview are for this run only; the query is closed
    // whether they end normally or by an error.
    data::Query &relatorio = m_run->query();
    // Captures the query by reference and closes it when run returns or throws.
    const auto closeQuery = qScopeGuard([&relatorio] { relatorio.close(); });
    if (output == Output::WorkbookFile) {
        // Writes the rows straight from the query to the named file; the interactive export below
        // also receives the report.
        forms::GravaPlanilhaRelatorio(relatorio, m_xlsxFile);
    } else if (output == Output::Export) {
        exportar_relatorio(&relatorio, &report, 0);
    } else {
        report.setDeviceType(QStringLiteral("Screen"));
        Preview(B_Visualiza, report);
    }
}

// ---- what the layouts read ---------------------------------------------------------

Filters TF_RomaneioProducaoLinha::filterValues() const
{
    Filters f;
    f.dataInicial = edtDataInicial->date();
    f.dataFinal = edtDataFinal->date();
    f.linhaProducao = idLinhaProducaoAtual();
    f.listaCaixa = cbListaCaixa->isChecked();
    for (const CodeFieldRow &c : m_codeFields) {
        // Writes through the member pointer named in the row's table entry: a family of 7 ends up
        // in Filters::familia. A new code field therefore needs no change here, just its feeds
        // entry.
        if (c.numberFilter)
            f.*c.numberFilter = c.number->value();
        if (c.textFilter)
            f.*c.textFilter = c.edit->text();
    }
    return f;
}

QString TF_RomaneioProducaoLinha::nameLabelText(NameLabel label) const
{
    // A row without a printed label compares unequal to any label and is passed over; a label that
    // no row claims gives an empty text.
    for (const CodeFieldRow &f : m_codeFields)
        if (f.impresso == label)
            return printedName(f);
    return {};
}

QString TF_RomaneioProducaoLinha::empresaText() const
{
    return codeText(valor(CodeField::Empresa));
}

QString TF_RomaneioProducaoLinha::empresaNameText() const
{
    return printedName(row(CodeField::Empresa));
}

QString TF_RomaneioProducaoLinha::printedName(const CodeFieldRow &f) const
{
    // At 0 the label may show a translated text, so the Portuguese source is returned in its
    // place. A looked-up name is returned as the label shows it.
    return f.labelTodos ? QString::fromUtf8(f.todos) : f.name->text();
}

QString TF_RomaneioProducaoLinha::linhaProducaoDescricao() const
{
    const int i = DBLookupComboBox1->currentIndex();
    // Empty when no line is selected, for instance when the company has no production lines.
    return i >= 0 && size_t(i) < m_linhas.size() ? m_linhas[size_t(i)].descricao : QString();
}

} // namespace romaneio::packinglist
