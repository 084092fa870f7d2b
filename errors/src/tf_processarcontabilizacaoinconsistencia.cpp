/*
 * Lists the accounting inconsistencies held on the server in a grid and prints the same rows as a
 * report. The constructor builds grid and report first, then creates the query, computes the
 * header texts and loads the rows. reopen is the one path from query to screen: it formats each
 * record into an InconsistencyRow and hands the whole set to the model, which the grid, the footer
 * count and the print button all read. Printing therefore sends no new query for the rows. Column
 * positions are shared by convention between kColumns, reopen, the model and the print code, so
 * they have to change together.
 */
#include "romaneio/errors/tf_processarcontabilizacaoinconsistencia.h"

#include "artwork_p.h"

#include "romaneio/data/query.h"
#include "romaneio/data/u_velor.h"
#include "romaneio/forms/guard.h"
#include "romaneio/report/datacursor.h"
#include "romaneio/report/report.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <vector>

namespace romaneio::errors {

namespace {

// Grid columns: heading and the query column behind it.
struct Column
{
    // Source text in UTF-8, which is also the key for the translation looked up in headerData.
    const char *heading;
    // Must be a column that inconsistenciasSql returns, since reopen looks it up by this name.
    const char *field;
    Qt::Alignment align;
};
// The order matters beyond the look of the grid: reopen formats column 1 as a date and columns 0
// and 2 as numbers, the model gives column 5 its tooltip, and B_ImprimeClick copies cells 0 to 4
// by position. QT_TRANSLATE_NOOP only marks the headings for translation; headerData does the
// lookup.
const std::array<Column, 6> kColumns{{
    // The grid shows the headings in the user's language; the printed list
    // keeps them as they are here.
    {QT_TRANSLATE_NOOP("romaneio::errors::TF_ProcessarContabilizacaoInconsistencia", "Empresa"), "CODIGO_EMPRESA", Qt::AlignRight | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("romaneio::errors::TF_ProcessarContabilizacaoInconsistencia", "Data"), "DATA", Qt::AlignLeft | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("romaneio::errors::TF_ProcessarContabilizacaoInconsistencia", "Chave"), "CHAVE", Qt::AlignRight | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("romaneio::errors::TF_ProcessarContabilizacaoInconsistencia", "Espécie"), "ESPECIE", Qt::AlignLeft | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("romaneio::errors::TF_ProcessarContabilizacaoInconsistencia", "Documento"), "DOCUMENTO", Qt::AlignLeft | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("romaneio::errors::TF_ProcessarContabilizacaoInconsistencia", "Descrição"), "DESCRICAO", Qt::AlignLeft | Qt::AlignVCenter},
}};


QString shortDate(const QDateTime &dt)
{
    // 5 March 2024 gives "05/03/2024" whatever the locale; an invalid date gives an empty cell.
    return dt.isValid() ? dt.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A number column as the grid and the report show it: integral values
// without decimals.
QString numberText(const data::Field &f)
{
    if (f.isNull())
        return {};
    const double v = f.asFloat();
    // 1500.0 survives the round trip through qint64 and shows as "1500", without group separators.
    // 12.5 would come back as 12, so it goes to the locale's formatting, "12,5" in Brazilian
    // Portuguese.
    if (v == double(qint64(v)))
        return QString::number(qint64(v));
    return QLocale().toString(v);
}

} // namespace

// One row of the list, as shown, plus the full description for the report.
struct InconsistencyRow
{
    // Already formatted text in the order of kColumns, so the grid and the printed list cannot
    // differ in how they write a value.
    std::array<QString, 6> cells;
    // The uncut text, used for the tooltip and the report; the grid cell holds only the first 250
    // characters.
    QString descricaoErro;
};

// A read-only table over the rows that reopen prepared. It does no formatting and no database
// access of its own, so painting the grid never touches the query.
class InconsistencyModel : public QAbstractTableModel
{
public:
    void setRows(std::vector<InconsistencyRow> rows)
    {
        // The reset makes attached views drop their selection and re-read everything, which is why
        // reopen selects a row again afterwards.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<InconsistencyRow> &rows() const { return m_rows; }

    // A valid parent means a cell, and cells of a flat table have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(kColumns.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return m_rows.at(index.row()).cells.at(index.column());
        // The flags are passed as a plain int, a form the view can read back from the QVariant.
        if (role == Qt::TextAlignmentRole)
            return int(kColumns.at(index.column()).align);
        if (role == Qt::ToolTipRole && index.column() == 5)
            return m_rows.at(index.row()).descricaoErro;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return {};
        // Translated at each request with the form's own context, the one the headings were marked
        // with. A language change therefore needs only a repaint of the header, not a new model.
        if (role == Qt::DisplayRole)
            return TF_ProcessarContabilizacaoInconsistencia::tr(kColumns.at(section).heading);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    std::vector<InconsistencyRow> m_rows;
};

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : forms::TF_Single_Form5(parent), m_model(std::make_unique<InconsistencyModel>())
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(860, 440);

    addToolBarDivider(QStringLiteral("ToolButton1"));
    B_Imprime = addToolBarButton(QStringLiteral("B_Imprime"), QIcon(printerGlyph(24, devicePixelRatioF())));
    QFont bold = B_Imprime->font();
    bold.setBold(true);
    B_Imprime->setFont(bold);
    QPalette navy = B_Imprime->palette();
    navy.setColor(QPalette::ButtonText, kNavy);
    B_Imprime->setPalette(navy);
    connect(B_Imprime, &QToolButton::clicked, this, forms::guarded([this] { B_ImprimeClick(B_Imprime); }));

    // The order is binding: retranslateUi writes to the button and the footer label and reads the
    // model's row count, still 0 here. The query is not needed until reopen, which in turn fills
    // the grid and footer built here.
    buildGrid();
    buildReport();
    retranslateUi();

    Q_Inconsistencia = std::make_unique<data::Query>();
    Q_Inconsistencia->setSql(inconsistenciasSql());

    // Errors in here are handled inside, unlike those of reopen, which leave the constructor and
    // reach the caller.
    FormCreate();
    // The query is stored active: a failing open fails the creation.
    reopen();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

QStringList TF_ProcessarContabilizacaoInconsistencia::inconsistenciasSql()
{
    // Returns the description twice: DESCRICAO_ERRO in full through i.*, and DESCRICAO cut to 250
    // characters for the grid. The sort order here is also the order of the printed list.
    return {
        QStringLiteral("SELECT i.*, SUBSTR(i.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
        QStringLiteral("  FROM VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO i"),
        QStringLiteral(" ORDER BY i.DATA, i.ESPECIE"),
    };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    // A failing header query is shown by the application's handler; the
    // creation goes on with what was computed before the failure.
    forms::runGuarded([this] {
        // The company comes first, so a failure while reading the server's date still leaves its
        // name for the report header and only the period stays empty.
        const double code = data::GetEmpresaAtual().toDouble();
        sEmpresaContabil = data::GetNomeEmpresa(code);
        const QString first = shortDate(data::GetDataHoraServidor());
        const QString last = shortDate(data::GetDataHoraServidor());
        sPeriodoContabil = first + QStringLiteral(" a ") + last;
    });
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *sender)
{
    forms::TF_Single_Form5::FormShow(sender);
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    auto *box = new QVBoxLayout(clientArea());
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(0);

    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The view does not take ownership; the form's m_model does that. The model has to be set
    // before the widths below, because the header has no columns to size until then.
    cxGrid1->setModel(m_model.get());
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Five widths for six columns: the last one, the description, stretches over the remaining
    // space.
    const int widths[] = {70, 90, 90, 90, 120};
    for (int c = 0; c < 5; ++c)
        cxGrid1->setColumnWidth(c, widths[c]);
    box->addWidget(cxGrid1, 1);

    // The footer: the row count under the "Empresa" column.
    auto *footer = new QFrame(clientArea());
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFrameShape(QFrame::StyledPanel);
    footer->setFixedHeight(fontMetrics().height() + 8);
    footerCount = new QLabel(footer);
    footerCount->setObjectName(QStringLiteral("footerCount"));
    footerCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(footer);

    // The footer label is no part of the grid, so it has to be moved whenever a column is resized
    // or the grid scrolls sideways.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFooter(); });
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    // columnViewportPosition counts from inside the frame, so the frame width is added. With a
    // frame of 1 and no scrolling x is 1; once column 0 has moved 30 pixels to the left x is -29,
    // and the count slides out of view with its column. At the starting width of 70 the label is
    // 66 wide.
    const int x = cxGrid1->frameWidth() + cxGrid1->columnViewportPosition(0);
    footerCount->setGeometry(x, 0, cxGrid1->columnWidth(0) - 4, footerCount->parentWidget()->height());
}

void TF_ProcessarContabilizacaoInconsistencia::reopen()
{
    // Closed first so that open runs the statement again and reads the current rows. If that
    // throws, setRows below is not reached and the model keeps the rows it had.
    Q_Inconsistencia->close();
    Q_Inconsistencia->open();

    // Looked up once instead of for each record; a negative index means the column is absent, and
    // the full description then stays empty.
    const int descricaoErro = Q_Inconsistencia->fieldIndex(QStringLiteral("DESCRICAO_ERRO"));
    std::vector<InconsistencyRow> rows;
    for (; !Q_Inconsistencia->eof(); Q_Inconsistencia->next()) {
        InconsistencyRow row;
        for (size_t c = 0; c < kColumns.size(); ++c) {
            const data::Field f = Q_Inconsistencia->fieldByName(QString::fromLatin1(kColumns[c].field));
            // These numbers are positions in kColumns: 1 is the date, 0 and 2 are numbers, and the
            // others are taken as text.
            if (c == 1)
                row.cells[c] = shortDate(f.asDateTime());
            else if (c == 0 || c == 2)
                row.cells[c] = numberText(f);
            else
                row.cells[c] = f.asString();
        }
        row.descricaoErro = descricaoErro >= 0 ? Q_Inconsistencia->field(descricaoErro).asString() : QString();
        rows.push_back(std::move(row));
    }
    m_model->setRows(std::move(rows));
    // Comes after setRows because rowCount asks the model. Twelve rows read "Total:12", with no
    // space; retranslateUi builds the same text and must be kept in step.
    footerCount->setText(tr("Total:") + QLocale().toString(qlonglong(rowCount())));
    if (rowCount() > 0)
        cxGrid1->selectRow(0);
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi()
{
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    footerCount->setText(tr("Total:") + QLocale().toString(qlonglong(rowCount())));
    // The model supplies the headings in the current language when asked, so repainting the header
    // is enough.
    cxGrid1->horizontalHeader()->viewport()->update();
}

void TF_ProcessarContabilizacaoInconsistencia::changeEvent(QEvent *event)
{
    forms::TF_Single_Form5::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

int TF_ProcessarContabilizacaoInconsistencia::rowCount() const
{
    // Counts the rows loaded by the last successful reopen, without asking the server. The error
    // handler uses it to decide whether the list is worth showing.
    return m_model->rowCount();
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    using namespace report;
    Relatorio = std::make_unique<Report>();
    Report &r = *Relatorio;
    r.setPaperSize(QSizeF(210, 297));
    r.setOrientation(QPageLayout::Portrait);
    r.setMargins(QMarginsF(6.35, 6.35, 6.35, 19.05));
    // The printable width in mm: 210 less two margins of 6.35 is 197.3. The description column,
    // starting at 112, gets the remaining 85.3.
    const double width = r.paperSize().width() - r.margins().left() - r.margins().right();

    Font italic;
    italic.italic = true;
    Font boldTitle;
    boldTitle.bold = true;
    boldTitle.pointSize = 14;
    Font headFont;
    headFont.bold = true;
    headFont.pointSize = 9;

    // Column positions of the list, in mm.
    struct Col { const char *heading; double left; double width; Align align; };
    const Col cols[] = {
        {"Empresa", 0, 16, Align::Right},   {"Data", 19, 20, Align::Left},
        {"Chave", 41, 20, Align::Right},    {"Espécie", 64, 18, Align::Left},
        {"Documento", 84, 26, Align::Left}, {"Descrição", 112, width - 112, Align::Left},
    };

    Band &header = r.pageHeader();
    header.setHeight(34);
    Label *title = header.addLabel(QStringLiteral("ppTitulo"), QStringLiteral("Relação Inconsistências Contabilização"),
                                   0, 1, width, 7, Align::Right);
    title->setFont(boldTitle);
    header.addLine(QStringLiteral("ppLine1"), 0, 10, width);
    header.addLabel(QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 0, 12, 18)->setFont(italic);
    // The dash is a placeholder, as the company and period are not known yet when the report is
    // built. RelatorioBeforePrint finds both labels by name, so these names must match the ones
    // used there.
    header.addLabel(QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 19, 12, width - 19);
    header.addLabel(QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"), 0, 17.5, 18)->setFont(italic);
    header.addLabel(QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 19, 17.5, width - 19);
    header.addLine(QStringLiteral("ppLine2"), 0, 23.5, width);
    for (const Col &c : cols) {
        Label *l = header.addLabel(QStringLiteral("ppHead") + QString::fromUtf8(c.heading), QString::fromUtf8(c.heading),
                                   c.left, 25, c.width, 4.5, c.align);
        l->setFont(headFont);
    }
    header.addLine(QStringLiteral("ppLine3"), 0, 31, width);

    Band &detail = r.detail();
    detail.setHeight(5);
    // Band and memo are both set to stretch, for descriptions that need more than the single 4.5
    // mm line.
    detail.setStretch(true);
    // These names must also be columns of the cursor that B_ImprimeClick builds, and their order
    // must follow cols, whose entry of the same index gives position and alignment. The
    // description is left out because the memo below handles it.
    const char *fields[] = {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO"};
    for (int i = 0; i < 5; ++i)
        detail.addField(QStringLiteral("ppDB") + QString::fromLatin1(fields[i]), QString::fromLatin1(fields[i]), {},
                        cols[i].left, 0.5, cols[i].width, 4.5, cols[i].align);
    auto *memo = detail.add<Memo>(QStringLiteral("ppDBMemoDescricao"));
    memo->setGeometry(cols[5].left, 0.5, cols[5].width, 4.5);
    memo->setWordWrap(true);
    memo->setStretch(true);
    detail.beforePrint = [this, memo] {
        // The description in full, its empty lines kept.
        const QString text = Relatorio->dataCursor()
                                 ? Relatorio->dataCursor()->value(QStringLiteral("DESCRICAO_ERRO")).toString()
                                 : QString();
        // "a\n\nb" gives three lines, the middle one empty. Without a cursor the text is empty and
        // the memo gets one empty line, so nothing from an earlier record remains.
        memo->setLines(text.split(QLatin1Char('\n')));
    };

    Band &footer = r.pageFooter();
    footer.setHeight(10);
    footer.addLine(QStringLiteral("ppLine4"), 0, 1, width);
    footer.addLabel(QStringLiteral("ppLabelRodape"), QStringLiteral("Velor - Sistemas Corporativos - RB"), 0, 3, 80);
    auto *emissao = footer.add<SystemVariable>(QStringLiteral("ppEmissao"), SystemVariable::Variable::PrintDate,
                                               QStringLiteral("Emissão: %1"));
    emissao->setGeometry(width / 2 - 25, 3, 50, 4.5);
    emissao->setAlignment(Align::Center);
    auto *pagina = footer.add<SystemVariable>(QStringLiteral("ppPagina"), SystemVariable::Variable::PageNumber,
                                              QStringLiteral("Pag.: %1"));
    // Right-aligned in the last 40 mm, from 157.3 to 197.3, flush with the end of the rules.
    pagina->setGeometry(width - 40, 3, 40, 4.5);
    pagina->setAlignment(Align::Right);

    r.beforePrint = [this] { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // Filled in at print time, because FormCreate sets these strings only after the report has
    // been built.
    Relatorio->element<report::Label>(QStringLiteral("pplbEmpresa")).setCaption(sEmpresaContabil);
    Relatorio->element<report::Label>(QStringLiteral("pplbPeriodo")).setCaption(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // The report prints the grid's rows, in the grid's order.
    report::MemoryCursor rows({QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"), QStringLiteral("CHAVE"),
                               QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"),
                               QStringLiteral("DESCRICAO_ERRO")});
    // Values go in the order of the names above. The sixth is the full description, not cells[5],
    // which holds the shortened text.
    for (const InconsistencyRow &row : m_model->rows())
        rows.addRow({row.cells[0], row.cells[1], row.cells[2], row.cells[3], row.cells[4], row.descricaoErro});
    Relatorio->setDataCursor(&rows);
    // The report keeps a pointer to a local cursor, so it has to be cleared on every way out, an
    // exception from print included. Being declared after rows, this guard is destroyed first,
    // while the cursor still exists.
    struct Detach
    {
        report::Report &r;
        ~Detach() { r.setDataCursor(nullptr); }
    } detach{*Relatorio};
    Relatorio->setDeviceType(QStringLiteral("Printer"));
    Relatorio->print();
}

} // namespace romaneio::errors
