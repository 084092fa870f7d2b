#include "tf_romaneioproducaolinha.h"

#include "lookup_statements.h"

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
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>
#include <stdexcept>

namespace romaneio::packinglist {

namespace {

// The printed header repeats the name labels, and the report stays in
// Portuguese: a label at 0 shows these in the user's language, and the
// report reads them as they are here.
const char *const kTodos = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha", "<Todos>");
const char *const kTodas = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha", "<Todas>");
const char *const kInformeFamilia = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha", "É necessário informar a família! ");
const char *const kPeriodoInvertido = QT_TRANSLATE_NOOP("romaneio::packinglist::TF_RomaneioProducaoLinha",
                                                        "A data inicial é posterior à data final. Por favor, verifique!");

// ORA-00942 (table or view does not exist) and ORA-00904 (invalid
// identifier), as the server's code or, through ODBC, in its text.
bool missingObject(const data::DatabaseError &e)
{
    if (e.code() != 0)
        return e.code() == 942 || e.code() == 904;
    return e.message().contains(QLatin1String("ORA-00942")) || e.message().contains(QLatin1String("ORA-00904"));
}

QString codeText(double v)
{
    return QString::number(qint64(v));
}

// A search glyph for the lookup buttons, drawn by the style's own icon set
// when it has one.
QIcon lookupIcon(const QWidget *w)
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find"));
    return icon.isNull() ? w->style()->standardIcon(QStyle::SP_FileDialogContentsView) : icon;
}

} // namespace

TF_RomaneioProducaoLinha::TF_RomaneioProducaoLinha(QWidget *parent)
    : forms::TF_Print_Form5(parent),
      Q_RelData(std::make_unique<data::Query>()),
      Q_RelPeriodo(std::make_unique<data::Query>()),
      Q_Linha(std::make_unique<data::Query>())
{
    setObjectName(QStringLiteral("F_RomaneioProducaoLinha"));

    Q_RelData->setSqlText(relDataSql());
    Q_RelPeriodo->setSqlText(relPeriodoSql());
    Q_Linha->setSqlText(linhaSql());
    // Declared as an integer with default 0; the company goes in as a float
    // before each open.
    Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setDataType(data::FieldType::Integer);
    Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setAsInteger(0);

    m_run = std::make_unique<PackingListRun>(*this);
    Q_Relatorio = &m_run->query();

    buildPanel();
    wire();
    retranslateUi();
}

TF_RomaneioProducaoLinha::~TF_RomaneioProducaoLinha() = default;

PackingListLayouts &TF_RomaneioProducaoLinha::layouts() const
{
    return m_run->layouts();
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
        m_captions.push_back({l, text});
        return l;
    };
    auto numEdit = [&](QWidget *panel, const QString &name) {
        auto *e = new forms::TNumEdit(panel);
        e->setObjectName(name);
        e->setDecimals(0);
        e->setShowSeparator(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedWidth(editWidth);
        e->setValue(0);
        return e;
    };
    auto button = [&](QWidget *panel, const QString &name) {
        auto *b = new QToolButton(panel);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(lookupIcon(this));
        return b;
    };
    auto nameLabel = [&](QWidget *panel, const QString &name) {
        auto *l = new QLabel(panel);
        l->setObjectName(name);
        l->setFont(nameFont);
        l->setPalette(navy);
        l->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        return l;
    };

    auto *panel1 = new QWidget(clientArea());
    panel1->setObjectName(QStringLiteral("Panel1"));
    QGridLayout *g = makeGrid(panel1);
    int row = 0;
    auto codeRow = [&](const char *text, QWidget *edit, QToolButton *b, QLabel *l) {
        g->addWidget(caption(panel1, text), row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(b, row, 2);
        g->addWidget(l, row, 3);
        ++row;
    };

    edtEmpresa = numEdit(panel1, QStringLiteral("edtEmpresa"));
    btnEmpresa = button(panel1, QStringLiteral("btnEmpresa"));
    lblNomeEmpresa = nameLabel(panel1, QStringLiteral("lblNomeEmpresa"));
    codeRow(QT_TR_NOOP("Empresa"), edtEmpresa, btnEmpresa, lblNomeEmpresa);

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
    g->addWidget(dates, row, 1, 1, 3);
    ++row;

    DBLookupComboBox1 = new QComboBox(panel1);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumContentsLength(40);
    DBLookupComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    g->addWidget(caption(panel1, QT_TR_NOOP("Linha de Produção")), row, 0);
    g->addWidget(DBLookupComboBox1, row, 1, 1, 3);
    ++row;

    NumEdit1 = numEdit(panel1, QStringLiteral("NumEdit1"));
    SpeedButton1 = button(panel1, QStringLiteral("SpeedButton1"));
    Label3 = nameLabel(panel1, QStringLiteral("Label3"));
    codeRow(QT_TR_NOOP("Lote"), NumEdit1, SpeedButton1, Label3);

    NumEdit3 = numEdit(panel1, QStringLiteral("NumEdit3"));
    SpeedButton3 = button(panel1, QStringLiteral("SpeedButton3"));
    Label9 = nameLabel(panel1, QStringLiteral("Label9"));
    codeRow(QT_TR_NOOP("Família"), NumEdit3, SpeedButton3, Label9);

    NumEdit4 = numEdit(panel1, QStringLiteral("NumEdit4"));
    SpeedButton4 = button(panel1, QStringLiteral("SpeedButton4"));
    Label10 = nameLabel(panel1, QStringLiteral("Label10"));
    codeRow(QT_TR_NOOP("Grupo"), NumEdit4, SpeedButton4, Label10);

    NumEdit6 = new QLineEdit(QStringLiteral("0"), panel1);
    NumEdit6->setObjectName(QStringLiteral("NumEdit6"));
    NumEdit6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NumEdit6->setFixedWidth(editWidth);
    NumEdit6->setMaxLength(10);
    SpeedButton6 = button(panel1, QStringLiteral("SpeedButton6"));
    Label14 = nameLabel(panel1, QStringLiteral("Label14"));
    codeRow(QT_TR_NOOP("Linha"), NumEdit6, SpeedButton6, Label14);

    NumEdit2 = numEdit(panel1, QStringLiteral("NumEdit2"));
    SpeedButton2 = button(panel1, QStringLiteral("SpeedButton2"));
    Label8 = nameLabel(panel1, QStringLiteral("Label8"));
    codeRow(QT_TR_NOOP("Produto"), NumEdit2, SpeedButton2, Label8);

    NumEdit5 = numEdit(panel1, QStringLiteral("NumEdit5"));
    SpeedButton5 = button(panel1, QStringLiteral("SpeedButton5"));
    Label12 = nameLabel(panel1, QStringLiteral("Label12"));
    codeRow(QT_TR_NOOP("Ordem Produção"), NumEdit5, SpeedButton5, Label12);
    outer->addWidget(panel1);

    pnlLocalProducao = new QWidget(clientArea());
    pnlLocalProducao->setObjectName(QStringLiteral("pnlLocalProducao"));
    QGridLayout *lg = makeGrid(pnlLocalProducao);
    edtLocalProducao = numEdit(pnlLocalProducao, QStringLiteral("edtLocalProducao"));
    btnLocalProducao = button(pnlLocalProducao, QStringLiteral("btnLocalProducao"));
    lblLocalProducao = nameLabel(pnlLocalProducao, QStringLiteral("lblLocalProducao"));
    lg->addWidget(caption(pnlLocalProducao, QT_TR_NOOP("Local de Produção")), 0, 0);
    lg->addWidget(edtLocalProducao, 0, 1);
    lg->addWidget(btnLocalProducao, 0, 2);
    lg->addWidget(lblLocalProducao, 0, 3);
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

    // Tab order of the panel; the lookup buttons take no focus.
    QWidget *order[] = {edtEmpresa, edtDataInicial, edtDataFinal, DBLookupComboBox1, NumEdit1, NumEdit3,
                        NumEdit4,   NumEdit6,       NumEdit2,     NumEdit5,          edtLocalProducao,
                        cbListaCaixa, m_layoutChoice->button(0)};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TF_RomaneioProducaoLinha::wire()
{
    const auto semFiltro = [] { return QString(); };
    m_codeFields = {
        {edtEmpresa, btnEmpresa, lblNomeEmpresa, lookups::nomeEmpresa(), kTodas, [] { return lookups::empresa(); }, semFiltro, {},
         [this](bool) {
             pnlLocalProducao->setVisible(UsaProducaoPorLocal());
             CarregaLinhasProducao();
         },
         nullptr},
        {NumEdit1, SpeedButton1, Label3, lookups::nomeLote(), kTodos, [] { return lookups::lote(); },
         [this] {
             // A lot number is unique within a company: with a line of one
             // company selected, the lot is looked up among that company's lots.
             const double empresa = empresaDaLinhaAtual();
             return empresa != 0 ? QStringLiteral(" codigo_empresa = ") + codeText(empresa) : QString();
         },
         {}, {}, nullptr},
        {NumEdit3, SpeedButton3, Label9, lookups::nomeFamilia(), kTodas, [] { return lookups::familia(); }, semFiltro, {},
         [this](bool lookedUp) {
             if (!lookedUp)
                 return;
             NumEdit4->setEnabled(true);
             SpeedButton4->setEnabled(true);
             NumEdit4->setFocus();
         },
         nullptr},
        {NumEdit4, SpeedButton4, Label10, lookups::nomeGrupo(), kTodos, [this] { return lookups::grupo(qint64(NumEdit3->value())); },
         [this] { return QStringLiteral("codigo_familia = ") + codeText(NumEdit3->value()); },
         [this] {
             if (NumEdit3->value() == 0) {
                 QMessageBox::warning(this, tr(".:: Advertência ::."), tr(kInformeFamilia));
                 NumEdit3->setFocus();
                 forms::abortSilently();
             }
         },
         {}, nullptr},
        {NumEdit6, SpeedButton6, Label14, lookups::nomeLinha(), kTodas, [] { return lookups::linha(); }, semFiltro, {},
         [this](bool lookedUp) {
             if (lookedUp && !Label14->text().isEmpty())
                 sequencial_linha = data::BuscaValor(lookups::sequencialLinha().tabela,
                                                     lookups::sequencialLinha().campo,
                                                     lookups::sequencialLinha().chave, QString(), NumEdit6->text())
                                        .toDouble();
         },
         // The line is chosen on the way to the product.
         NumEdit2},
        {NumEdit2, SpeedButton2, Label8, lookups::nomeProduto(), kTodos,
         [this] {
             return lookups::produto(qint64(NumEdit3->value()), qint64(NumEdit4->value()), qint64(sequencial_linha));
         },
         semFiltro, {}, {}, nullptr},
        {NumEdit5, SpeedButton5, Label12, lookups::nomeOrdemProducao(), kTodas,
         [this] { return lookups::ordemProducao(edtDataInicial->date(), edtDataFinal->date()); }, semFiltro, {}, {},
         nullptr},
        {edtLocalProducao, btnLocalProducao, lblLocalProducao, lookups::nomeLocalProducao(), kTodos,
         [] { return lookups::localProducao(); }, semFiltro, {}, {}, nullptr},
    };

    // F3 on a code field runs its lookup button; the Linha field's exit check
    // runs when it loses the focus, as the numeric edits' do.
    for (const CodeField &f : m_codeFields) {
        QLineEdit *edit = f.edit;
        if (auto *number = qobject_cast<forms::TNumEdit *>(edit))
            number->onExit = [this](forms::TNumEdit &e) { CodigoExit(&e); };
        connect(f.button, &QToolButton::clicked, this, forms::guarded([this, edit] { CodigoClick(edit); }));
        edit->installEventFilter(this);
    }
    // The packing list is also wanted in a spreadsheet.
    B_Exportar->setVisible(true);
    connect(B_Exportar, &QToolButton::clicked, this, forms::guarded([this] { B_ExportarClick(B_Exportar); }));
    for (const CodeField &f : m_codeFields)
        mostraTodos(f);
}

void TF_RomaneioProducaoLinha::retranslateUi()
{
    setWindowTitle(tr("Romaneio de Produção"));
    for (const auto &[label, text] : m_captions)
        label->setText(tr(text));
    for (const CodeField &f : m_codeFields) {
        f.button->setToolTip(tr("Pesquisar (F3)"));
        if (m_mostraTodos.contains(f.name))
            f.name->setText(tr(f.todos));
    }
    cbListaCaixa->setText(tr("Listar caixas estornadas pela requisição de produtos"));
    RadioGroup1->setTitle(tr("Opções de Impressão"));
    const char *const layouts[] = {QT_TR_NOOP("Analítico"), QT_TR_NOOP("Sintético por Data"),
                                   QT_TR_NOOP("Sintético por Período")};
    for (int i = 0; i < 3; ++i)
        m_layoutChoice->button(i)->setText(tr(layouts[i]));
}

void TF_RomaneioProducaoLinha::mostraTodos(const CodeField &f)
{
    f.name->setText(tr(f.todos));
    m_mostraTodos.insert(f.name);
}

const TF_RomaneioProducaoLinha::CodeField &TF_RomaneioProducaoLinha::codeField(const QObject *edit) const
{
    for (const CodeField &f : m_codeFields)
        if (f.edit == edit)
            return f;
    throw std::logic_error("not a code field of the packing-list form");
}

bool TF_RomaneioProducaoLinha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        for (const CodeField &f : m_codeFields) {
            if (f.edit == watched) {
                f.button->click();
                return true;
            }
        }
    }
    if (watched == NumEdit6 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a menu is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            forms::runGuarded([this] { CodigoExit(NumEdit6); });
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
    return m_layoutChoice->checkedId();
}

void TF_RomaneioProducaoLinha::setRadioIndex(int index)
{
    if (QAbstractButton *b = m_layoutChoice->button(index))
        b->setChecked(true);
}

// ---- defaults and production lines ------------------------------------------

void TF_RomaneioProducaoLinha::FormShow(QObject *sender)
{
    forms::TF_Print_Form5::FormShow(sender);
    pnlLocalProducao->setVisible(UsaProducaoPorLocal());
    edtEmpresa->setValue(data::GetEmpresaAtual().toDouble());
    mostraNome(codeField(edtEmpresa), codeText(edtEmpresa->value()));
    CarregaLinhasProducao();
    edtDataInicial->setDate(data::GetDataHoraServidor().date());
    edtDataFinal->setDate(data::GetDataHoraServidor().date());
    selecionaLinhaProducao(0);
    Q_Linha->close();
    abreLinhas();
    sequencial_linha = 0;
    edtDataInicial->setFocus();
}

bool TF_RomaneioProducaoLinha::UsaProducaoPorLocal()
{
    try {
        const QVariant empresa = data::Iif(edtEmpresa->value() == 0, data::GetEmpresaAtual(), edtEmpresa->value());
        data::Query q;
        q.setSqlText(lookups::producaoPorLocal());
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa.toDouble());
        q.open();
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
    Q_Linha->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(edtEmpresa->value());
    abreLinhas();
}

void TF_RomaneioProducaoLinha::abreLinhas()
{
    const double selected = idLinhaProducaoAtual();
    Q_Linha->open();
    m_linhas.clear();
    const int id = Q_Linha->fieldIndex(QStringLiteral("id_linha_producao"));
    const int descricao = Q_Linha->fieldIndex(QStringLiteral("descricao"));
    const int empresa = Q_Linha->fieldIndex(QStringLiteral("codigo_empresa"));
    for (; !Q_Linha->eof(); Q_Linha->next())
        m_linhas.push_back({Q_Linha->field(id).asFloat(), Q_Linha->field(descricao).asString(),
                            Q_Linha->field(empresa).asFloat()});

    const QSignalBlocker block(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    int current = 0;
    for (size_t i = 0; i < m_linhas.size(); ++i) {
        DBLookupComboBox1->addItem(m_linhas[i].descricao, m_linhas[i].id);
        if (m_linhas[i].id == selected)
            current = int(i);
    }
    DBLookupComboBox1->setCurrentIndex(m_linhas.empty() ? -1 : current);
}

void TF_RomaneioProducaoLinha::selecionaLinhaProducao(double idLinhaProducao)
{
    const int i = DBLookupComboBox1->findData(idLinhaProducao);
    DBLookupComboBox1->setCurrentIndex(i >= 0 ? i : (DBLookupComboBox1->count() ? 0 : -1));
}

double TF_RomaneioProducaoLinha::idLinhaProducaoAtual() const
{
    const int i = DBLookupComboBox1->currentIndex();
    return i >= 0 && size_t(i) < m_linhas.size() ? m_linhas[size_t(i)].id : 0;
}

double TF_RomaneioProducaoLinha::empresaDaLinhaAtual() const
{
    const int i = DBLookupComboBox1->currentIndex();
    return i >= 0 && size_t(i) < m_linhas.size() ? m_linhas[size_t(i)].codigoEmpresa : 0;
}

// ---- exit checks -------------------------------------------------------------

void TF_RomaneioProducaoLinha::mostraNome(const CodeField &f, const QString &codigo)
{
    const QVariant nome = data::BuscaValor(f.nome.tabela, f.nome.campo, f.nome.chave, f.filtro(), codigo);
    f.name->setText(nome.isNull() ? QString() : nome.toString());
    m_mostraTodos.remove(f.name);
}

void TF_RomaneioProducaoLinha::CodigoExit(QLineEdit *edit)
{
    const CodeField &f = codeField(edit);
    auto *number = qobject_cast<forms::TNumEdit *>(edit);
    // The Linha field is text: left empty it names nothing.
    const QString codigo = number ? codeText(number->value()) : edit->text();
    const bool lookedUp = !codigo.isEmpty() && codigo != QLatin1String("0");
    if (codigo.isEmpty()) {
        f.name->clear();
        m_mostraTodos.remove(f.name);
    } else if (!lookedUp) {
        mostraTodos(f);
    } else {
        if (f.antes)
            f.antes();
        mostraNome(f, codigo);
    }
    if (f.depois)
        f.depois(lookedUp);
}

// ---- lookups -------------------------------------------------------------------

QVariant TF_RomaneioProducaoLinha::pesquisa(const QString &sql)
{
    std::unique_ptr<lookup::TF_PesquisaGlobal5> own;
    lookup::TF_PesquisaGlobal5 *dialog = lookup::F_PesquisaGlobal5;
    if (!dialog) {
        own = std::make_unique<lookup::TF_PesquisaGlobal5>(this);
        dialog = own.get();
    }
    return dialog->Open(sql, 1, 2, 3, lookup::pgWordSearch, QString());
}

void TF_RomaneioProducaoLinha::CodigoClick(QLineEdit *edit)
{
    const CodeField &f = codeField(edit);
    (f.focoNaPesquisa ? f.focoNaPesquisa : edit)->setFocus();
    const QVariant chosen = pesquisa(f.pesquisa());
    if (chosen.isNull())
        return;
    if (auto *number = qobject_cast<forms::TNumEdit *>(edit))
        number->setValue(chosen.toDouble());
    else
        edit->setText(chosen.toString());
    CodigoExit(edit);
}

// ---- the run ---------------------------------------------------------------------

void TF_RomaneioProducaoLinha::B_VisualizaClick(QObject *sender)
{
    forms::TF_Print_Form5::B_VisualizaClick(sender);
    run(sender == B_Imprime ? Output::Printer : Output::Screen);
}

void TF_RomaneioProducaoLinha::B_ImprimeClick(QObject *sender)
{
    // Both report buttons lead to the same handler, told apart by the sender.
    B_VisualizaClick(sender);
}

void TF_RomaneioProducaoLinha::ImprimeEmArquivo(const QString &pdfFile)
{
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
    m_xlsxFile = xlsxFile;
    run(Output::WorkbookFile);
}

void TF_RomaneioProducaoLinha::run(Output output)
{
    if (NumEdit3->value() == 0 && NumEdit4->value() != 0) {
        // Nobody is there to answer a message box in a scheduled run.
        if (output == Output::PdfFile || output == Output::WorkbookFile)
            throw std::runtime_error(QString::fromUtf8(kInformeFamilia).trimmed().toStdString());
        QMessageBox::warning(this, tr(".:: Advertência ::."), tr(kInformeFamilia));
        NumEdit3->setFocus();
        forms::abortSilently();
    }
    // A period that ends before it starts holds no production: a report of
    // headers alone would read as a period without any.
    if (edtDataInicial->date() > edtDataFinal->date()) {
        if (output == Output::PdfFile || output == Output::WorkbookFile)
            throw std::runtime_error(tr(kPeriodoInvertido).toStdString());
        QMessageBox::warning(this, tr(".:: Advertência ::."), tr(kPeriodoInvertido));
        edtDataInicial->setFocus();
        forms::abortSilently();
    }

    // A company typed by code that the user may not see, or none at all:
    // the report would print its name over no rows.
    if (const QString recusa = lookups::empresaRecusada(edtEmpresa->value()); !recusa.isEmpty()) {
        if (output == Output::PdfFile || output == Output::WorkbookFile)
            throw std::runtime_error(recusa.toStdString());
        QMessageBox::warning(this, tr(".:: Advertência ::."), recusa);
        edtEmpresa->setFocus();
        forms::abortSilently();
    }

    const Layout layout = layoutFromIndex(radioIndex());
    report::Report *opened = nullptr;
    {
        forms::WaitCursor wait;
        opened = &m_run->open(layout);
    }
    report::Report &report = *opened;

    switch (output) {
    case Output::Printer:
        m_run->toPrinter();
        break;
    case Output::PdfFile:
        m_run->toPdf(m_pdfFile);
        break;
    case Output::Export:
    case Output::WorkbookFile: {
        struct CloseQuery
        {
            data::Query &q;
            ~CloseQuery() { q.close(); }
        } closeQuery{*Q_Relatorio};
        if (output == Output::WorkbookFile)
            forms::GravaPlanilhaRelatorio(*Q_Relatorio, m_xlsxFile);
        else
            exportar_relatorio(Q_Relatorio, &report, 0);
        break;
    }
    case Output::Screen: {
        // The preview lives for this run only; the query is closed whether
        // the preview ends normally or by an error.
        struct CloseQuery
        {
            data::Query &q;
            ~CloseQuery() { q.close(); }
        } closeQuery{*Q_Relatorio};
        report.setDeviceType(QStringLiteral("Screen"));
        Preview(B_Visualiza, report);
        break;
    }
    }
}

// ---- what the layouts read ---------------------------------------------------------

Filters TF_RomaneioProducaoLinha::filterValues() const
{
    Filters f;
    f.empresa = edtEmpresa->value();
    f.dataInicial = edtDataInicial->date();
    f.dataFinal = edtDataFinal->date();
    f.linhaProducao = idLinhaProducaoAtual();
    f.lote = NumEdit1->value();
    f.familia = NumEdit3->value();
    f.grupo = NumEdit4->value();
    f.linha = NumEdit6->text();
    f.produto = NumEdit2->text();
    f.ordem = NumEdit5->value();
    f.local = edtLocalProducao->value();
    f.listaCaixa = cbListaCaixa->isChecked();
    return f;
}

QString TF_RomaneioProducaoLinha::nameLabelText(NameLabel label) const
{
    switch (label) {
    case NameLabel::Lote:
        return printedName(Label3);
    case NameLabel::Familia:
        return printedName(Label9);
    case NameLabel::Grupo:
        return printedName(Label10);
    case NameLabel::Linha:
        return printedName(Label14);
    case NameLabel::Produto:
        return printedName(Label8);
    case NameLabel::Ordem:
        return printedName(Label12);
    }
    return {};
}

QString TF_RomaneioProducaoLinha::empresaText() const
{
    return codeText(edtEmpresa->value());
}

QString TF_RomaneioProducaoLinha::empresaNameText() const
{
    return printedName(lblNomeEmpresa);
}

QString TF_RomaneioProducaoLinha::printedName(const QLabel *label) const
{
    if (m_mostraTodos.contains(label))
        for (const CodeField &f : m_codeFields)
            if (f.name == label)
                return QString::fromUtf8(f.todos);
    return label->text();
}

QString TF_RomaneioProducaoLinha::linhaProducaoDescricao() const
{
    const int i = DBLookupComboBox1->currentIndex();
    return i >= 0 && size_t(i) < m_linhas.size() ? m_linhas[size_t(i)].descricao : QString();
}

} // namespace romaneio::packinglist
