/*
 * Runs a caller's SELECT in a modal dialog and hands back one field of the row the user confirms.
 * Open loads the statement into Query, opens it through DataSource1, blocks in exec and reads the
 * value before clearing the model. With pgWordSearch a search panel is shown too, and a search
 * rewrites the filter in the text Query already holds, then reopens the same model. The search
 * handlers are connected through guarded, and key presses pass through eventFilter, which offers
 * them to the menu actions first.
 */
#include "romaneio/lookup/tf_pesquisaglobal2.h"

#include "pecas_pesquisa_p.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/lookup/lookup_sql.h"
#include "romaneio/lookup/query_model.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <stdexcept>

namespace romaneio::lookup {

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

struct TF_PesquisaGlobal2::Private
{
    TF_PesquisaGlobal2 *q = nullptr;
    data::Query Query{QStringLiteral("Data_Base")};
    QueryModel *DataSource1 = nullptr;
    // Set by Open before exec, because showEvent reads it to decide which control gets the focus.
    bool comBusca = false;

    detail::BarraPesquisa barra;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    detail::RadiosCaixa caixa;
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    void B_PesquisaClick()
    {
        // Checked before the statement is touched, so a refused text leaves both the SQL and the
        // rows on screen as they were.
        detail::recusaTextoQueNaoENumero(q, *DataSource1, detail::colunaEscolhida(ComboBox1),
                                         detail::predicadoEscolhido(ComboBox2),
                                         Word_Search->text(), caixa.modo());
        forms::WaitCursor ampulheta;
        // Works on the text of the last run, as prepared by MontaSQLPesquisa in Open, so a new
        // search has to replace the earlier filter and not add to it.
        QStringList linhas = Query.sql();
        TrocaFiltro(linhas, MontaWhere(detail::colunaEscolhida(ComboBox1), detail::predicadoEscolhido(ComboBox2),
                                       Word_Search->text(),
                                       caixa.modo()));
        Query.setSql(linhas);
        DataSource1->open();
    }
    void Localizar1Click()
    {
        B_PesquisaClick();
        detail::focoAposBusca(Word_Search, DBGrid1);
    }
};

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : QDialog(parent), d(std::make_unique<Private>())
{
    // Private starts with a null q, and B_PesquisaClick passes q on, so it is set before anything
    // is connected.
    d->q = this;
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setModal(true);
    setSizeGripEnabled(true);

    d->barra = detail::criaBarra(this);
    d->B_OK = d->barra.B_OK;
    d->B_Cancela = d->barra.B_Cancela;

    // Open takes DefaultOperator as a one-based position in ComboBox2, so the order here is part
    // of what callers rely on: 1 means PredContendo and 4 means equals.
    const detail::PainelBusca busca = detail::criaPainelBusca(
        this,
        {PredContendo, PredIniciado, PredFinalizado, QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")},
        4);
    d->Panel1 = busca.Panel1;
    d->ComboBox1 = busca.ComboBox1;
    d->ComboBox2 = busca.ComboBox2;
    d->Word_Search = busca.Word_Search;
    d->caixa = busca.caixa;
    d->B_Pesquisa = detail::botaoRapido(d->Panel1, "B_Pesquisa", QStyle::SP_FileDialogContentsView);
    d->B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    busca.painel->addWidget(d->B_Pesquisa, 0, 3);

    // The model works on the Query owned by Private: new text goes in through Query.setSql and
    // takes effect at the next DataSource1->open().
    d->DataSource1 = new QueryModel(d->Query, this);
    d->DataSource1->setObjectName(QStringLiteral("DataSource1"));
    d->DBGrid1 = detail::criaGrade(this, d->DataSource1, "DBGrid1");

    const detail::MenuGrade menu = detail::criaMenuGrade(this, true);
    d->PopupMenu1 = menu.PopupMenu1;
    d->Pesquisar1 = menu.Pesquisar1;
    d->OK1 = menu.OK1;
    d->Cancela1 = menu.Cancela1;
    d->PopupMenu2 = detail::criaMenuBusca(d->Panel1, "Localizar1", d->Localizar1);
    detail::ligaMenu(this, d->PopupMenu1);
    detail::ligaMenu(d->DBGrid1, d->PopupMenu1);
    detail::ligaMenu(d->Panel1, d->PopupMenu2);

    detail::montaForma(this, d->barra.Panel_ToolBar, d->Panel1, d->DBGrid1);

    using forms::guarded;
    detail::ligaConfirmacao(this, d->B_OK, d->OK1, d->B_Cancela, d->Cancela1, d->DBGrid1);
    connect(d->B_Pesquisa, &QToolButton::clicked, this, guarded([this] { d->B_PesquisaClick(); }));
    connect(d->Pesquisar1, &QAction::triggered, this, guarded([this] { d->B_PesquisaClick(); }));
    connect(d->Localizar1, &QAction::triggered, this, guarded([this] { d->Localizar1Click(); }));
    detail::ligaOrdenacaoPorTitulo(this, d->DBGrid1, d->DataSource1);
    detail::ligaPrimeiraLinha(this, d->DBGrid1, d->DataSource1);
    // Key presses go to the control that has the focus, so a control left out of this list could
    // use up a key before eventFilter saw it.
    detail::filtraTeclas(this, {this, d->Word_Search, d->DBGrid1, d->ComboBox1, d->ComboBox2, d->caixa.RadioMaiuscula,
                                d->caixa.RadioMinuscula, d->caixa.RadioIdentico});

    retraduz();
    resize(680, 460);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

void TF_PesquisaGlobal2::retraduz()
{
    detail::traduzComuns(this, d->B_OK, d->B_Cancela, d->OK1, d->Cancela1);
    d->B_Pesquisa->setText(tr("&Pesquisar"));
    d->caixa.traduz();
    detail::traduzListas(d->ComboBox1, d->ComboBox2);
    // Column titles come from the model while the header paints, so a repaint is what brings them
    // up to date.
    d->DBGrid1->horizontalHeader()->viewport()->update();
    d->Pesquisar1->setText(tr("&Pesquisar"));
    d->Localizar1->setText(tr("&Localizar"));
}

void TF_PesquisaGlobal2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retraduz();
    QDialog::changeEvent(event);
}

// ResultField, DefaultField and DefaultOperator count from one. The result is an invalid QVariant
// when the user cancels, when the last search left no active query or when the field is null. A
// ResultField outside the columns throws, but not before the dialog has been accepted.
QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    d->Query.close();
    d->Query.setSql(MontaSQLPesquisa(SQL, FormaPesquisa::Simples));
    d->DataSource1->open();

    d->comBusca = Style == pgWordSearch;
    d->B_Pesquisa->setVisible(d->comBusca);
    d->Panel1->setVisible(d->comBusca);
    d->Pesquisar1->setEnabled(d->comBusca);
    if (d->comBusca) {
        detail::preencheColunas(d->ComboBox1, d->DataSource1->fieldNames());
        // With five columns, DefaultField 3 selects index 2, while 0 and 6 both give -1, which
        // leaves nothing selected.
        d->ComboBox1->setCurrentIndex(DefaultField - 1 < d->ComboBox1->count() ? DefaultField - 1 : -1);
        d->ComboBox2->setCurrentIndex(DefaultOperator - 1 < d->ComboBox2->count() ? DefaultOperator - 1 : -1);
    }

    const int resultado = exec();
    QVariant valor;
    bool foraDaLista = false;
    if (resultado == QDialog::Accepted && d->Query.active()) {
        const int coluna = ResultField - 1;
        if (coluna < 0 || coluna >= d->DataSource1->columnCount()) {
            foraDaLista = true;
        } else {
            const QModelIndex atual = d->DBGrid1->currentIndex();
            valor = d->DataSource1->value(atual.isValid() ? atual.row() : 0, coluna);
        }
    }
    // The value is taken before this line, and the throw waits until after it, so the model is
    // cleared on both paths.
    d->DataSource1->clear();
    if (foraDaLista)
        throw std::out_of_range(tr("Índice de lista fora dos limites (%1)").arg(ResultField - 1).toStdString());
    // A null field may still carry a type; returning an empty QVariant lets callers test isValid()
    // alone.
    return valor.isNull() ? QVariant() : valor;
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::Predicado(operador, valor);
}

QueryModel *TF_PesquisaGlobal2::modelo() const
{
    return d->DataSource1;
}

// exec shows the dialog after Open has set comBusca. Selecting the old text lets the user's typing
// replace it.
void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (d->comBusca) {
        d->Word_Search->setFocus(Qt::OtherFocusReason);
        d->Word_Search->selectAll();
    } else {
        d->DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

bool TF_PesquisaGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    // The search panel's own menu takes Enter before the form's.
    if (event->type() == QEvent::KeyPress
        && detail::roteiaTecla(static_cast<QKeyEvent *>(event), detail::dentroDe(watched, d->Panel1), d->Pesquisar1, d->Cancela1,
                               d->Localizar1, d->OK1))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace romaneio::lookup
