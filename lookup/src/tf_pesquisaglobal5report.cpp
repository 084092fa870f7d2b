/*
 * Lets the user pick one row or tick several, and returns the chosen keys as a string list. The
 * caller fills parametrosPesquisa and calls Open, which opens the statement, finds the SEL and
 * flag columns, hands their positions to ModeloSelecao and blocks in exec. Showing the dialog
 * queues a first search, and a search rebuilds the SQL from the caller's text. The ticks live in
 * the model beside the rows, and Open reads them once the dialog is accepted. Open ends by
 * resetting the parameters, so they must be filled in again before the next call.
 */
#include "romaneio/lookup/tf_pesquisaglobal5report.h"

#include "pecas_pesquisa_p.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/forms/language_dispatcher.h"
#include "romaneio/lookup/lookup_sql.h"
#include "romaneio/lookup/query_model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <stdexcept>
#include <vector>

namespace romaneio::lookup {

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

// The grid has nine places for the caller's columns.
constexpr int kColunasDoChamador = 9;

// The rows with the ticks beside them: one byte per
// row read, so ticking, selecting all or inverting touches memory only and
// never runs the statement again. The tick column is the query's SEL column;
// rows take their first tick from it as they are read.
class ModeloSelecao : public QueryModel
{
public:
    // Ticks follow the rows through the base model's own signals: a reset empties them, and each
    // batch of inserted rows adds its entries.
    ModeloSelecao(data::Query &consulta, QObject *parent) : QueryModel(consulta, parent)
    {
        connect(this, &QAbstractItemModel::modelReset, this, [this] { m_marcas.clear(); });
        connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int primeira, int ultima) {
            // Relies on rows being appended: after 0 to 99, inserting 100 to 199 grows the vector
            // to 200 and fills just the new entries. An insertion in the middle would leave old
            // ticks on the wrong rows.
            m_marcas.resize(size_t(ultima) + 1, 0);
            // A row starts ticked when its SEL text is exactly 1; without a SEL column it starts
            // unticked.
            for (int r = primeira; r <= ultima; ++r)
                m_marcas[size_t(r)] = m_colSel >= 0 && textoCelula(value(r, m_colSel)) == QLatin1String("1");
        });
    }

    // Either position may be -1 for a column that is absent. Rows already read keep their ticks;
    // the new sel counts for rows inserted later.
    void defineColunas(int sel, int ativo)
    {
        m_colSel = sel;
        m_colAtivo = ativo;
    }
    void pintaInativos(bool sim) { m_pinta = sim; }
    int colunaSel() const { return m_colSel; }

    // A row not read yet, or a negative one, counts as unticked.
    bool marcado(int linha) const { return linha >= 0 && size_t(linha) < m_marcas.size() && m_marcas[size_t(linha)]; }

    enum class Acao { Todos, Nenhum, Inverte };
    // Every row of the result, read to the end first.
    void marcaTodos(Acao acao)
    {
        // Unread rows have no entry in m_marcas, so without this they would miss the change and
        // take their tick from SEL later.
        fetchAtLeast(std::numeric_limits<int>::max());
        for (auto &m : m_marcas)
            m = acao == Acao::Todos ? 1 : acao == Acao::Nenhum ? 0 : !m;
        // One signal covers the whole column. The empty test matters because the last row would
        // otherwise be -1.
        if (!m_marcas.empty() && m_colSel >= 0)
            emit dataChanged(index(0, m_colSel), index(int(m_marcas.size()) - 1, m_colSel), {Qt::CheckStateRole});
    }
    void marca(int linha, bool sim)
    {
        // Rows out of range are ignored, and so is a call while there is no SEL column to show the
        // tick in.
        if (linha < 0 || size_t(linha) >= m_marcas.size() || m_colSel < 0)
            return;
        m_marcas[size_t(linha)] = sim;
        const QModelIndex i = index(linha, m_colSel);
        emit dataChanged(i, i, {Qt::CheckStateRole});
    }

    QVariant data(const QModelIndex &i, int role) const override
    {
        // The tick is drawn as a check box and the text is suppressed, so the raw SEL value does
        // not show beside it. With m_colSel at -1 no valid index matches and the base class
        // answers.
        if (i.isValid() && i.column() == m_colSel) {
            if (role == Qt::CheckStateRole)
                return marcado(i.row()) ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QVariant();
        }
        // Red marks rows whose flag text is something other than 1. Open hides the flag column in
        // the grid, but its value can still be read here.
        if (role == Qt::ForegroundRole && m_pinta && m_colAtivo >= 0 && i.isValid()
            && textoCelula(value(i.row(), m_colAtivo)) != QLatin1String("1"))
            return QColor(Qt::red);
        return QueryModel::data(i, role);
    }
    bool setData(const QModelIndex &i, const QVariant &valor, int role) override
    {
        if (i.isValid() && i.column() == m_colSel && role == Qt::CheckStateRole) {
            marca(i.row(), valor.toInt() == Qt::Checked);
            return true;
        }
        return QueryModel::setData(i, valor, role);
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QueryModel::flags(i);
        // Without this flag the view's delegate would show the box but not let the user toggle it.
        if (i.isValid() && i.column() == m_colSel)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int secao, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && secao == m_colSel && role == Qt::DisplayRole)
            return QString();
        return QueryModel::headerData(secao, o, role);
    }

private:
    // Bytes, not bool: marcaTodos takes a plain reference to each entry, which a std::vector of
    // bool does not provide.
    std::vector<unsigned char> m_marcas;
    int m_colSel = -1;
    int m_colAtivo = -1;
    bool m_pinta = false;
};

} // namespace

struct TF_PesquisaGlobal5Report::Private
{
    TF_PesquisaGlobal5Report *q = nullptr;
    data::Query Query{QStringLiteral("Data_Base")};
    QueryModel *linhas = nullptr;
    ModeloSelecao *selecao = nullptr;
    bool usaAtivo = false;
    bool multipla = false;

    detail::BarraPesquisa barra;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    detail::RadiosCaixa caixa;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QTableView *cxGrid1 = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    void padroes() { q->parametrosPesquisa = TParametrosPesquisa(); }

    void B_LocalizaClick()
    {
        // With both boxes clear there is no situation to filter by, so the user is told and the
        // current rows stay.
        if (usaAtivo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
            QMessageBox::information(q, forms::messageCaption(forms::MessageCaption::Information),
                                     TF_PesquisaGlobal5Report::tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                     QMessageBox::Ok);
            return;
        }
        detail::recusaTextoQueNaoENumero(q, *linhas, detail::colunaEscolhida(ComboBox1),
                                         detail::predicadoEscolhido(ComboBox2),
                                         Word_Search->text(), caixa.modo());
        {
            forms::WaitCursor ampulheta;
            // Afresh from the caller's statement: the filter and every tick go.
            QStringList texto = MontaSQLPesquisa(q->parametrosPesquisa.Sql, FormaPesquisa::ComAlias);
            TrocaFiltro(texto, MontaWhere(detail::colunaEscolhida(ComboBox1), detail::predicadoEscolhido(ComboBox2),
                                          Word_Search->text(),
                                          caixa.modo()));
            if (usaAtivo) {
                // After the ORDER BY marker, whose region stays empty here, so
                // the line extends the WHERE clause.
                const QString &campo = q->parametrosPesquisa.nomeCampoAtivo;
                // With ATIVO as the field, active alone adds AND ATIVO = 1, inactive alone adds
                // AND ATIVO = 0, and both together add an empty line, which filters nothing.
                if (chkAtivos->isChecked() && !chkInativos->isChecked())
                    texto.append(QStringLiteral(" AND ") + campo + QStringLiteral(" = 1 "));
                else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                    texto.append(QStringLiteral(" AND ") + campo + QStringLiteral(" = 0 "));
                else
                    texto.append(QString());
            }
            Query.setSql(texto);
            linhas->open();
        }
        detail::contaEConfirma(*linhas, cxGrid1, q);
    }

    void marcaTodos(ModeloSelecao::Acao acao)
    {
        if (linhas->rowCount() == 0)
            return;
        forms::WaitCursor ampulheta;
        // Reading to the end only appends rows, so this index still points at the same cell when
        // it is set again.
        const QModelIndex atual = cxGrid1->currentIndex();
        selecao->marcaTodos(acao);
        if (atual.isValid())
            cxGrid1->setCurrentIndex(atual);
    }

    // A wrong column throws, and in Open that ends in the catch: the caller receives the keys
    // gathered before it.
    QString chave(int linha, int coluna) const
    {
        if (coluna < 0 || coluna >= linhas->columnCount())
            throw std::out_of_range("Índice de lista fora dos limites");
        return textoCelula(linhas->value(linha, coluna));
    }
};

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->q = this;
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setModal(true);
    setSizeGripEnabled(true);

    d->barra = detail::criaBarra(this);
    d->B_OK = d->barra.B_OK;
    d->B_Cancela = d->barra.B_Cancela;
    detail::acrescentaLocaliza(d->barra);
    d->B_Localiza = d->barra.B_Localiza;

    const detail::PainelBusca busca = detail::criaPainelBusca(
        this, {PredIniciado, PredFinalizado, PredContendo, QStringLiteral("="), QStringLiteral("<"),
               QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    d->Panel1 = busca.Panel1;
    d->ComboBox1 = busca.ComboBox1;
    d->ComboBox2 = busca.ComboBox2;
    d->Word_Search = busca.Word_Search;
    d->caixa = busca.caixa;
    d->pnlAtivo = new QWidget(d->Panel1);
    d->pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    d->chkAtivos = new QCheckBox(d->pnlAtivo);
    d->chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    d->chkAtivos->setChecked(true);
    d->chkInativos = new QCheckBox(d->pnlAtivo);
    d->chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *ativos = new QHBoxLayout(d->pnlAtivo);
    ativos->setContentsMargins(0, 0, 12, 0);
    ativos->setSpacing(12);
    ativos->addWidget(d->chkAtivos);
    ativos->addWidget(d->chkInativos);
    busca.segunda->insertWidget(0, d->pnlAtivo);

    d->selecao = new ModeloSelecao(d->Query, this);
    d->linhas = d->selecao;
    d->cxGrid1 = detail::criaGrade(this, d->selecao, "cxGrid1");
    // The selected row: white on dark blue, focused or not.
    QPalette pal = d->cxGrid1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, QColor(10, 36, 106));
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    d->cxGrid1->setPalette(pal);

    d->pnlMultiplasSelecao = new QWidget(this);
    d->pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    d->b_SelecionarTodos = detail::botaoRapido(d->pnlMultiplasSelecao, "b_SelecionarTodos", QStyle::SP_DialogApplyButton);
    d->b_DesmarcarTodos = detail::botaoRapido(d->pnlMultiplasSelecao, "b_DesmarcarTodos", QStyle::SP_DialogResetButton);
    d->b_InverterSelecao = detail::botaoRapido(d->pnlMultiplasSelecao, "b_InverterSelecao", QStyle::SP_BrowserReload);
    auto *multipla = new QHBoxLayout(d->pnlMultiplasSelecao);
    multipla->setContentsMargins(6, 2, 6, 2);
    for (QToolButton *b : {d->b_SelecionarTodos, d->b_DesmarcarTodos, d->b_InverterSelecao}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        multipla->addWidget(b);
    }
    multipla->addStretch(1);

    const detail::MenuGrade menu = detail::criaMenuGrade(this, true);
    d->PopupMenu1 = menu.PopupMenu1;
    d->Pesquisar1 = menu.Pesquisar1;
    d->OK1 = menu.OK1;
    d->Cancela1 = menu.Cancela1;
    d->PopupMenu2 = detail::criaMenuBusca(d->Word_Search, "Localizar1", d->Localizar1);
    detail::ligaMenu(this, d->PopupMenu1);
    detail::ligaMenu(d->cxGrid1, d->PopupMenu1);
    detail::ligaMenu(d->Word_Search, d->PopupMenu2);

    detail::montaForma(this, d->barra.Panel_ToolBar, d->Panel1, d->cxGrid1)->addWidget(d->pnlMultiplasSelecao);

    using forms::guarded;
    using Acao = ModeloSelecao::Acao;
    // A double click on an empty list chooses nothing; in multiple selection
    // it ticks the row as well.
    detail::ligaConfirmacao(this, d->B_OK, d->OK1, d->B_Cancela, d->Cancela1, nullptr);
    // The tick is set before accept, because Open collects the ticks once exec returns. Rows
    // ticked earlier stay ticked, so the double click adds to them.
    connect(d->cxGrid1, &QAbstractItemView::doubleClicked, this, guarded([this](const QModelIndex &i) {
                if (d->linhas->rowCount() == 0)
                    return;
                if (d->multipla)
                    d->selecao->marca(i.row(), true);
                accept();
            }));
    connect(d->B_Localiza, &QToolButton::clicked, this, guarded([this] { d->B_LocalizaClick(); }));
    connect(d->Pesquisar1, &QAction::triggered, this, guarded([this] { d->B_LocalizaClick(); }));
    connect(d->Localizar1, &QAction::triggered, this, guarded([this] {
                d->B_LocalizaClick();
                detail::focoAposBusca(d->Word_Search, d->cxGrid1);
            }));
    // Uses clicked, which setChecked does not emit, so the reset of both boxes in showEvent does
    // not start searches of its own.
    connect(d->chkAtivos, &QCheckBox::clicked, this, guarded([this] { d->B_LocalizaClick(); }));
    connect(d->chkInativos, &QCheckBox::clicked, this, guarded([this] { d->B_LocalizaClick(); }));
    connect(d->Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &t) { d->B_Localiza->setEnabled(!t.isEmpty()); });
    connect(d->b_SelecionarTodos, &QToolButton::clicked, this, guarded([this] { d->marcaTodos(Acao::Todos); }));
    connect(d->b_DesmarcarTodos, &QToolButton::clicked, this, guarded([this] { d->marcaTodos(Acao::Nenhum); }));
    connect(d->b_InverterSelecao, &QToolButton::clicked, this, guarded([this] { d->marcaTodos(Acao::Inverte); }));
    // Reads multipla, so Open has to set it before opening the statement.
    connect(d->linhas, &QueryModel::opened, this, [this] {
        if (d->linhas->rowCount() > 0)
            d->cxGrid1->setCurrentIndex(d->selecao->index(0, d->multipla ? 1 : 0));
    });
    detail::filtraTeclas(this, {this, d->Word_Search, d->cxGrid1, d->ComboBox1, d->ComboBox2, d->chkAtivos,
                                d->chkInativos, d->caixa.RadioMaiuscula, d->caixa.RadioMinuscula,
                                d->caixa.RadioIdentico});

    retraduz();
    resize(680, 460);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::retraduz()
{
    detail::traduzComuns(this, d->B_OK, d->B_Cancela, d->OK1, d->Cancela1);
    d->B_Localiza->setText(tr("&Localizar"));
    d->B_Localiza->setToolTip(tr("Localiza um registro"));
    d->caixa.traduz();
    detail::traduzListas(d->ComboBox1, d->ComboBox2);
    d->cxGrid1->horizontalHeader()->viewport()->update();
    d->chkAtivos->setText(tr("Ativos"));
    d->chkInativos->setText(tr("Inativos"));
    d->b_SelecionarTodos->setToolTip(tr("Selecionar Todos"));
    d->b_DesmarcarTodos->setToolTip(tr("Desmarcar Todos"));
    d->b_InverterSelecao->setToolTip(tr("Inverter Seleção"));
    d->Pesquisar1->setText(tr("&Localizar"));
    d->Localizar1->setText(tr("Localizar"));
}

void TF_PesquisaGlobal5Report::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retraduz();
    QDialog::changeEvent(event);
}

// Returns null when the dialog is cancelled and a list when it is accepted. Single selection puts
// one entry in the list; multiple selection puts one per ticked row, so that list may be empty.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> lista;
    TParametrosPesquisa &p = parametrosPesquisa;
    // Whatever throws inside ends in the catch, so the reset of the parameters and the clear at
    // the end still run. A failure before exec therefore looks like a cancel to the caller: both
    // return null.
    try {
        d->multipla = p.utilizaMultiplasSelecao;
        d->pnlMultiplasSelecao->setVisible(d->multipla);
        // Any mention counts, also inside a longer word or a condition.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        // The flag check boxes, the extra condition and the red rows hang on this, so it is
        // settled before the first open.
        d->usaAtivo = !p.nomeCampoAtivo.isEmpty();
        d->pnlAtivo->setVisible(d->usaAtivo);
        d->selecao->pintaInativos(d->usaAtivo);

        d->Query.close();
        d->Query.setSql(MontaSQLPesquisa(p.Sql, FormaPesquisa::ComAlias));
        d->linhas->open();
        d->B_Localiza->setVisible(true);
        d->Panel1->setVisible(true);
        d->Pesquisar1->setEnabled(true);

        const QStringList nomes = d->linhas->fieldNames();
        int ativo = -1, sel = -1;
        for (int i = 0; i < nomes.size(); ++i) {
            const QString nome = nomes.at(i).toUpper();
            // Only the column's name is put in upper case, so nomeCampoAtivo has to arrive in
            // upper case to match. Without a match ativo stays -1: the column remains visible and
            // no row turns red.
            if (d->usaAtivo && nome == p.nomeCampoAtivo)
                ativo = i;
            if (d->multipla && nome == QLatin1String("SEL") && sel < 0)
                sel = i;
        }
        // SEL and the flag column do not count: 11 columns with both present leave 9, which fits,
        // while 12 leave 10 and throw, and the caller gets null.
        const int doChamador = int(nomes.size()) - (sel >= 0) - (ativo >= 0);
        if (doChamador > kColunasDoChamador)
            throw std::out_of_range("Mais colunas do que a grade comporta");
        d->selecao->defineColunas(sel, ativo);
        for (int i = 0; i < nomes.size(); ++i)
            d->cxGrid1->setColumnHidden(i, i == ativo);
        QHeaderView *titulos = d->cxGrid1->horizontalHeader();
        // SEL counts here but the hidden flag column does not: five columns with a flag leave
        // four, so they are sized to contents and can be dragged, while three or fewer share the
        // width.
        if (nomes.size() - (ativo >= 0) > 3) {
            titulos->setSectionResizeMode(QHeaderView::Interactive);
            d->cxGrid1->resizeColumnsToContents();
        } else {
            titulos->setSectionResizeMode(QHeaderView::Stretch);
        }
        // Must follow the calls above, which set the mode for the whole header and would undo this
        // one.
        if (sel >= 0)
            titulos->setSectionResizeMode(sel, QHeaderView::ResizeToContents);

        QStringList entradas;
        for (int i = 0; i < nomes.size(); ++i)
            if (i != ativo && i != sel)
                entradas << nomes.at(i);
        // DefaultField counts these entries, without SEL and the flag: for SEL, A and B,
        // DefaultField 1 selects A.
        detail::preencheColunas(d->ComboBox1, entradas);
        // Text that is not a number becomes 0 and so -1, which leaves nothing selected.
        const int campo = p.DefaultField.toInt() - 1, operador = p.DefaultOperator.toInt() - 1;
        d->ComboBox1->setCurrentIndex(campo < d->ComboBox1->count() ? campo : -1);
        d->ComboBox2->setCurrentIndex(operador < d->ComboBox2->count() ? operador : -1);

        if (exec() == QDialog::Accepted && d->Query.active()) {
            lista = std::make_unique<QStringList>();
            if (d->multipla) {
                // Used without subtracting one, unlike single selection: with SEL in column 0,
                // ResultField 1 reads column 1, the first one after the ticks.
                const int coluna = p.ResultField.toInt();
                // Rows not read yet may be ticked by their own SEL value, so the result is read to
                // the end before collecting.
                d->linhas->fetchAtLeast(std::numeric_limits<int>::max());
                const int n = d->linhas->rowCount();
                // A lone row is taken whether ticked or not, which fits a search that accepts the
                // dialog on one row.
                if (n == 1) {
                    lista->append(d->chave(0, coluna));
                } else {
                    // Reached with an empty list already created, so the caller gets that and not
                    // null.
                    if (sel < 0)
                        throw std::out_of_range("Sem a coluna SEL");
                    for (int r = 0; r < n; ++r)
                        if (d->selecao->marcado(r))
                            lista->append(d->chave(r, coluna));
                }
            } else {
                const QModelIndex atual = d->cxGrid1->currentIndex();
                // An accepted empty result gives one empty string, which differs from the null of
                // a cancel.
                if (d->linhas->rowCount() == 0)
                    lista->append(QString());
                else
                    lista->append(d->chave(atual.isValid() ? atual.row() : 0, p.ResultField.toInt() - 1));
            }
        }
    } catch (...) {
        // Swallowed: the caller gets what was built so far.
    }
    // p refers to these same parameters, so they are reset only after their last use above.
    d->padroes();
    d->linhas->clear();
    return lista;
}

QString TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::Predicado(operador, valor);
}

bool TF_PesquisaGlobal5Report::marcado(int linha) const
{
    return d->selecao->marcado(linha);
}

// Counts the rows read so far, which can be fewer than the statement returns.
int TF_PesquisaGlobal5Report::linhasLidas() const
{
    return d->linhas->rowCount();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    forms::runGuarded([this] {
        d->Word_Search->setFocus(Qt::OtherFocusReason);
        d->Word_Search->selectAll();
        d->chkInativos->setChecked(false);
        d->chkAtivos->setChecked(true);
    });
    // Opens on the last search text and, with a flag column, on active rows
    // only. Once the modal loop runs: a search that finds one row confirms it,
    // which must not happen while the dialog is still being shown.
    QTimer::singleShot(0, this, forms::guarded([this] {
                           // The dialog may already be closed when the timer fires; searching then
                           // would load rows again after Open has cleared them.
                           if (isVisible())
                               d->B_LocalizaClick();
                       }));
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject *watched, QEvent *event)
{
    // The search box's own menu takes Enter before the form's.
    if (event->type() == QEvent::KeyPress
        && detail::roteiaTecla(static_cast<QKeyEvent *>(event), watched == d->Word_Search, d->Pesquisar1, d->Cancela1,
                               d->Localizar1, d->OK1))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace romaneio::lookup
