/*
 * Runs a caller's SELECT in a modal dialog, lets the user narrow it by column, predicate and text,
 * and returns one field of the confirmed row. Open prepares the statement and the controls for the
 * chosen style, then blocks in exec. When the model opens, QueryAfterOpen lays out the grid and
 * sets the current cell. A search then counts the rows: none keeps the dialog open, one accepts it
 * at once, and two or more end the action through the guard so the user can choose. The value is
 * read before the model is cleared.
 */
#include "romaneio/lookup/tf_pesquisaglobal5.h"

#include "pecas_pesquisa_p.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/lookup/lookup_sql.h"
#include "romaneio/lookup/query_model.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <stdexcept>

namespace romaneio::lookup {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

struct TF_PesquisaGlobal5::Private
{
    explicit Private(TF_PesquisaGlobal5 *form) : q(form) {}

    TF_PesquisaGlobal5 *q;
    data::Query Query{QStringLiteral("Data_Base")};
    QueryModel *DataSource1 = nullptr;
    // 1 while the search panel is in use and 0 for a plain list. Open sets it before exec because
    // showEvent chooses the focus by it, and Tag() reports it.
    int tag = 0;

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QFrame *ToolButton2 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    void criaBarra();
    void criaPainel();
    void criaGrade();
    void criaMenus();
    void ligaEventos();

    ModoCaixa modoCaixa() const { return detail::RadiosCaixa{RadioMaiuscula, RadioMinuscula, RadioIdentico}.modo(); }

    void B_LocalizaClick();
    void Localizar1Click();
    void QueryAfterOpen();
};

// The toolbar strip, with the separator and "&Localizar" after "&Cancela".
void TF_PesquisaGlobal5::Private::criaBarra()
{
    detail::BarraPesquisa barra = detail::criaBarra(q);
    // Has to run before the copies below: it is what fills in ToolButton2 and B_Localiza.
    detail::acrescentaLocaliza(barra);
    Panel_ToolBar = barra.Panel_ToolBar;
    Panel_TopToolBar = barra.Panel_TopToolBar;
    ToolBar2 = barra.ToolBar2;
    Bevel_Panel = barra.Bevel_Panel;
    B_OK = barra.B_OK;
    B_Cancela = barra.B_Cancela;
    ToolButton2 = barra.ToolButton2;
    B_Localiza = barra.B_Localiza;
}

// The search panel: column, predicate, text and case mode.
void TF_PesquisaGlobal5::Private::criaPainel()
{
    // DefaultOperator in Open is a one-based position in this list, so 1 means PredIniciado and 3
    // means PredContendo. F_PesquisaGlobal2 has PredContendo first, so the same number differs
    // between the two dialogs.
    const detail::PainelBusca busca = detail::criaPainelBusca(
        q, {PredIniciado, PredFinalizado, PredContendo, QStringLiteral("="), QStringLiteral("<"),
            QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    Panel1 = busca.Panel1;
    ComboBox1 = busca.ComboBox1;
    ComboBox2 = busca.ComboBox2;
    Word_Search = busca.Word_Search;
    RadioMaiuscula = busca.caixa.RadioMaiuscula;
    RadioMinuscula = busca.caixa.RadioMinuscula;
    RadioIdentico = busca.caixa.RadioIdentico;
}

// The grid: one column per query column.
void TF_PesquisaGlobal5::Private::criaGrade()
{
    DataSource1 = new QueryModel(Query, q);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = detail::criaGrade(q, DataSource1, "DBGrid1");
}

void TF_PesquisaGlobal5::Private::criaMenus()
{
    const detail::MenuGrade menu = detail::criaMenuGrade(q, true);
    PopupMenu1 = menu.PopupMenu1;
    Pesquisar1 = menu.Pesquisar1;
    N1 = menu.N1;
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = menu.OK1;
    Cancela1 = menu.Cancela1;
    // Localizar1 is filled in by this call, so ligaEventos, which connects it, must come later.
    PopupMenu2 = detail::criaMenuBusca(Word_Search, "Localizar1", Localizar1);

    // The search box shows its own menu; the grid and every other control
    // show the form's.
    detail::ligaMenu(q, PopupMenu1);
    detail::ligaMenu(DBGrid1, PopupMenu1);
    detail::ligaMenu(Word_Search, PopupMenu2);
}

// Every handler runs through the guard.
void TF_PesquisaGlobal5::Private::ligaEventos()
{
    // The wrapped handler takes no arguments, so the checked flag that clicked and triggered send
    // is dropped. The guard is also where the abort raised by B_LocalizaClick ends.
    const auto guarda = [](auto f) { return [f] { forms::runGuarded(f); }; };
    detail::ligaConfirmacao(q, B_OK, OK1, B_Cancela, Cancela1, DBGrid1);
    QObject::connect(B_Localiza, &QToolButton::clicked, q, guarda([this] { B_LocalizaClick(); }));
    QObject::connect(Pesquisar1, &QAction::triggered, q, guarda([this] { B_LocalizaClick(); }));
    QObject::connect(Localizar1, &QAction::triggered, q, guarda([this] { Localizar1Click(); }));
    // Needs the signal's argument, so it calls runGuarded itself. The button follows the text, but
    // Pesquisar1 does not: its state is set in Open.
    QObject::connect(Word_Search, &QLineEdit::textChanged, q, [this](const QString &texto) {
        forms::runGuarded([&] { B_Localiza->setEnabled(!texto.isEmpty()); });
    });
    detail::ligaOrdenacaoPorTitulo(q, DBGrid1, DataSource1);
    QObject::connect(DataSource1, &QueryModel::opened, q, guarda([this] { QueryAfterOpen(); }));

    // Keys: the search box's own menu takes Enter before the form's menu.
    detail::filtraTeclas(q, {q, Word_Search, DBGrid1, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula,
                             RadioIdentico});
}

void TF_PesquisaGlobal5::Private::B_LocalizaClick()
{
    detail::recusaTextoQueNaoENumero(q, *DataSource1, detail::colunaEscolhida(ComboBox1), detail::predicadoEscolhido(ComboBox2),
                                     Word_Search->text(), modoCaixa());
    {
        forms::WaitCursor ampulheta;
        // Starts from the text already in Query, so what Open prepared around the filter is kept
        // and a new search exchanges the filter alone.
        QStringList linhas = Query.sql();
        TrocaFiltro(linhas, MontaWhere(detail::colunaEscolhida(ComboBox1), detail::predicadoEscolhido(ComboBox2), Word_Search->text(),
                                       modoCaixa()));
        Query.setSql(linhas);
        DataSource1->open();
    }
    // Counting stops at two: one row is taken at once; two or more leave the
    // choice to the user, on the first row, and end the action here.
    DataSource1->fetchAtLeast(2);
    // The model may have read more rows than asked for; capping turns, say, 50 rows into 2, so the
    // tests below have three cases: 0, 1 and 2.
    const int linhas = qMin(DataSource1->rowCount(), 2);
    if (linhas >= 2) {
        // Keeps the column that QueryAfterOpen chose, so the current cell does not land in a
        // hidden ROWID column.
        DBGrid1->setCurrentIndex(DataSource1->index(0, DBGrid1->currentIndex().column()));
        forms::abortSilently();
    }
    if (linhas == 1)
        q->accept();
}

// A search that leaves two or more rows ends the action before the focus
// move, so the focus then stays in the search box.
void TF_PesquisaGlobal5::Private::Localizar1Click()
{
    B_LocalizaClick();
    detail::focoAposBusca(Word_Search, DBGrid1);
}

// After every opening: ROWID columns are hidden, the first row is current.
void TF_PesquisaGlobal5::Private::QueryAfterOpen()
{
    const QStringList nomes = DataSource1->fieldNames();
    int primeiraVisivel = -1;
    for (int c = 0; c < nomes.size(); ++c) {
        const bool rowid = nomes.at(c).toUpper() == QLatin1String("ROWID");
        // Set both ways for each column, because the view may still hide this position from an
        // earlier statement.
        DBGrid1->setColumnHidden(c, rowid);
        if (!rowid && primeiraVisivel < 0)
            primeiraVisivel = c;
    }
    DBGrid1->resizeColumnsToContents();
    // The cap comes after sizing to contents: at an average character width of 7 pixels, a column
    // of 900 pixels is cut to 420 and one of 200 keeps its width.
    const int limite = DBGrid1->fontMetrics().averageCharWidth() * 60;
    for (int c = 0; c < nomes.size(); ++c) {
        if (DBGrid1->columnWidth(c) > limite)
            DBGrid1->setColumnWidth(c, limite);
    }
    // With no rows, or with nothing but ROWID columns, no cell is made current.
    if (DataSource1->rowCount() > 0 && primeiraVisivel >= 0)
        DBGrid1->setCurrentIndex(DataSource1->index(0, primeiraVisivel));
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setModal(true);
    setSizeGripEnabled(true);

    // The order matters: criaMenus attaches menus to Word_Search and DBGrid1, and ligaEventos
    // connects what the four calls before it created. retraduz comes after them because it writes
    // to the same controls.
    d->criaBarra();
    d->criaPainel();
    d->criaGrade();
    d->criaMenus();
    detail::montaForma(this, d->Panel_ToolBar, d->Panel1, d->DBGrid1);
    d->ligaEventos();

    retraduz();
    resize(680, 460);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::retraduz()
{
    detail::traduzComuns(this, d->B_OK, d->B_Cancela, d->OK1, d->Cancela1);
    d->B_Localiza->setText(tr("&Localizar"));
    d->B_Localiza->setToolTip(tr("Localiza um registro"));
    detail::RadiosCaixa{d->RadioMaiuscula, d->RadioMinuscula, d->RadioIdentico}.traduz();
    detail::traduzListas(d->ComboBox1, d->ComboBox2);
    d->DBGrid1->horizontalHeader()->viewport()->update();
    d->Pesquisar1->setText(tr("&Localizar"));
    d->Localizar1->setText(tr("Localizar"));
}

// Field and operator numbers count from one, and DefaultField counts a ROWID column too.
// Cancelling gives an invalid QVariant, and so does a null field. The dialog can be opened again
// with another style, so both branches below set the visibility, Pesquisar1 and tag in full.
QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    d->Query.close();
    d->Query.setSql(MontaSQLPesquisa(SQL, FormaPesquisa::Simples, OrderField));
    d->DataSource1->open();

    if (Style == pgWordSearch) {
        d->B_Localiza->setVisible(true);
        d->ToolButton2->setVisible(true);
        d->Panel1->setVisible(true);
        d->Pesquisar1->setEnabled(true);
        const QStringList nomes = d->DataSource1->fieldNames();
        detail::preencheColunas(d->ComboBox1, nomes);
        int rowid = -1;
        for (int c = 0; c < nomes.size(); ++c) {
            if (nomes.at(c).toUpper() == QLatin1String("ROWID"))
                rowid = c;
        }
        // For columns ROWID, A and B, DefaultField 2 selects A at index 1; removing ROWID moves A
        // to index 0 and it stays selected. DefaultField 1 was the ROWID, so the selection ends
        // empty.
        d->ComboBox1->setCurrentIndex(DefaultField - 1 < nomes.size() ? DefaultField - 1 : -1);
        if (rowid >= 0) {
            // The preselection counts the ROWID column; once it is gone the
            // same column stays selected (none, if it was the ROWID).
            const bool eraRowid = d->ComboBox1->currentIndex() == rowid;
            // QComboBox moves to a neighbouring entry when its current one is removed, which is
            // why the test is made first and the selection cleared afterwards.
            d->ComboBox1->removeItem(rowid);
            if (eraRowid)
                d->ComboBox1->setCurrentIndex(-1);
        }
        d->ComboBox2->setCurrentIndex(DefaultOperator - 1 < d->ComboBox2->count() ? DefaultOperator - 1 : -1);
        d->tag = 1;
    } else {
        d->B_Localiza->setVisible(false);
        d->ToolButton2->setVisible(false);
        d->Panel1->setVisible(false);
        d->Pesquisar1->setEnabled(false);
        d->tag = 0;
    }

    const int resultado = exec();

    QVariant valor;
    bool foraDaLista = false;
    // A search the server rejected leaves no list at all; confirming then
    // chooses nothing, as on an empty list.
    if (resultado == QDialog::Accepted && d->Query.active()) {
        const int coluna = ResultField - 1;
        // On a result of three columns, ResultField 4 gives index 3 and ResultField 0 gives -1;
        // both are out of range and are noted here so the throw can wait.
        if (coluna < 0 || coluna >= d->DataSource1->columnCount()) {
            foraDaLista = true;
        } else {
            const QModelIndex atual = d->DBGrid1->currentIndex();
            // Accepting without a current cell takes the first row.
            const int linha = atual.isValid() ? atual.row() : 0;
            valor = d->DataSource1->value(linha, coluna);
        }
    }
    // Clears before the throw below, so an out-of-range ResultField does not leave the list
    // loaded.
    d->DataSource1->clear();
    if (foraDaLista)
        throw std::out_of_range(
            tr("Índice de lista fora dos limites (%1)").arg(ResultField - 1).toStdString());
    if (valor.isNull())
        return QVariant();
    return valor;
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::Predicado(operador, valor);
}

int TF_PesquisaGlobal5::Tag() const
{
    return d->tag;
}

QueryModel *TF_PesquisaGlobal5::modelo() const
{
    return d->DataSource1;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt calls this during event delivery, where an exception must not escape, so the focus change
    // runs in the guard.
    forms::runGuarded([this] {
        if (d->tag == 1) {
            d->Word_Search->setFocus(Qt::OtherFocusReason);
            d->Word_Search->selectAll();
        } else {
            d->DBGrid1->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The search box's own menu takes Enter before the form's.
    if (detail::roteiaTecla(static_cast<QKeyEvent *>(event), watched == d->Word_Search, d->Pesquisar1, d->Cancela1,
                            d->Localizar1, d->OK1))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retraduz();
    QDialog::changeEvent(event);
}

} // namespace romaneio::lookup
