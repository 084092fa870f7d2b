#include "romaneio/lookup/tf_pesquisaglobal5.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/lookup/grid_sort.h"
#include "romaneio/lookup/lookup_sql.h"
#include "romaneio/lookup/query_model.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace romaneio::lookup {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {

QToolButton *botaoRapido(QWidget *parent, const char *nome, QStyle::StandardPixmap icone)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(parent->style()->standardIcon(icone));
    // Speed buttons never take the focus: the field being edited keeps it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction *item(QMenu *menu, const char *nome, const QKeySequence &atalho)
{
    auto *a = new QAction(menu);
    a->setObjectName(QLatin1String(nome));
    a->setShortcut(atalho);
    // The keys are routed by the dialog itself (eventFilter), with the search
    // box's menu ahead of the form's; the shortcut here only shows in the menu
    // and works while the menu is open.
    a->setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(a);
    return a;
}

} // namespace

struct TF_PesquisaGlobal5::Private
{
    explicit Private(TF_PesquisaGlobal5 *form) : q(form) {}

    TF_PesquisaGlobal5 *q;
    data::Query Query{QStringLiteral("Data_Base")};
    QueryModel *DataSource1 = nullptr;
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

    ModoCaixa modoCaixa() const
    {
        if (RadioMaiuscula->isChecked())
            return ModoCaixa::Maiusculas;
        if (RadioMinuscula->isChecked())
            return ModoCaixa::Minusculas;
        return ModoCaixa::Identico;
    }

    void B_LocalizaClick();
    void Localizar1Click();
    void DBGrid1TitleClick(int coluna);
    void QueryAfterOpen();
};

// The toolbar strip: a white panel with a thin top strip, the buttons and a
// bottom line.
void TF_PesquisaGlobal5::Private::criaBarra()
{
    Panel_ToolBar = new QWidget(q);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette pal = Panel_ToolBar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(pal);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(3);
    ToolBar2 = new QWidget(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    B_OK = botaoRapido(ToolBar2, "B_OK", QStyle::SP_DialogOkButton);
    B_Cancela = botaoRapido(ToolBar2, "B_Cancela", QStyle::SP_DialogCancelButton);
    ToolButton2 = new QFrame(ToolBar2);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setFrameShape(QFrame::VLine);
    ToolButton2->setFrameShadow(QFrame::Sunken);
    B_Localiza = botaoRapido(ToolBar2, "B_Localiza", QStyle::SP_FileDialogContentsView);
    B_Localiza->setEnabled(false);
    auto *botoes = new QHBoxLayout(ToolBar2);
    botoes->setContentsMargins(4, 0, 4, 0);
    botoes->setSpacing(2);
    botoes->addWidget(B_OK);
    botoes->addWidget(B_Cancela);
    botoes->addWidget(ToolButton2);
    botoes->addWidget(B_Localiza);
    botoes->addStretch(1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto *faixa = new QVBoxLayout(Panel_ToolBar);
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->setSpacing(0);
    faixa->addWidget(Panel_TopToolBar);
    faixa->addWidget(ToolBar2);
    faixa->addWidget(Bevel_Panel);
}

// The search panel: column, predicate, text and case mode.
void TF_PesquisaGlobal5::Private::criaPainel()
{
    Panel1 = new QWidget(q);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox1->setMinimumContentsLength(12);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->addItems({PredIniciado, PredFinalizado, PredContendo, QStringLiteral("="), QStringLiteral("<"),
                         QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMaxLength(32767);
    Word_Search->setMinimumWidth(Word_Search->fontMetrics().averageCharWidth() * 24);
    RadioMaiuscula = new QRadioButton(Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    auto *painel = new QGridLayout(Panel1);
    painel->setContentsMargins(6, 6, 6, 4);
    painel->setHorizontalSpacing(6);
    painel->setVerticalSpacing(4);
    painel->addWidget(ComboBox1, 0, 0);
    painel->addWidget(ComboBox2, 0, 1);
    painel->addWidget(Word_Search, 0, 2);
    auto *caixas = new QHBoxLayout;
    caixas->setSpacing(12);
    caixas->addWidget(RadioMaiuscula);
    caixas->addWidget(RadioMinuscula);
    caixas->addWidget(RadioIdentico);
    caixas->addStretch(1);
    painel->addLayout(caixas, 1, 0, 1, 3);
    painel->setColumnStretch(2, 1);
}

// The grid: read-only, clickable titles, lines, a row indicator, resizable
// columns; one column per query column.
void TF_PesquisaGlobal5::Private::criaGrade()
{
    DataSource1 = new QueryModel(Query, q);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new QTableView(q);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setWordWrap(false);
    QHeaderView *titulos = DBGrid1->horizontalHeader();
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(false);
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    titulos->setStretchLastSection(false);
    QHeaderView *indicador = DBGrid1->verticalHeader();
    indicador->setVisible(true);
    indicador->setSectionResizeMode(QHeaderView::Fixed);
    indicador->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    indicador->setFixedWidth(DBGrid1->fontMetrics().height() + 4);
    indicador->setDefaultAlignment(Qt::AlignCenter);
}

void TF_PesquisaGlobal5::Private::criaMenus()
{
    PopupMenu1 = new QMenu(q);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = item(PopupMenu1, "Pesquisar1", QKeySequence(Qt::Key_F3));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    OK1 = item(PopupMenu1, "OK1", QKeySequence(Qt::Key_Return));
    Cancela1 = item(PopupMenu1, "Cancela1", QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = item(PopupMenu2, "Localizar1", QKeySequence(Qt::Key_Return));

    // The search box shows its own menu; the grid and every other control
    // show the form's.
    q->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(q, &QWidget::customContextMenuRequested, q, [this](const QPoint &p) {
        forms::runGuarded([&] { PopupMenu1->popup(q->mapToGlobal(p)); });
    });
    QObject::connect(DBGrid1, &QWidget::customContextMenuRequested, q, [this](const QPoint &p) {
        forms::runGuarded([&] { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    });
    QObject::connect(Word_Search, &QWidget::customContextMenuRequested, q, [this](const QPoint &p) {
        forms::runGuarded([&] { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
    });
}

// Every handler runs through the guard.
void TF_PesquisaGlobal5::Private::ligaEventos()
{
    const auto guarda = [](auto f) { return [f] { forms::runGuarded(f); }; };
    const auto confirma = guarda([this] { q->accept(); });
    const auto cancela = guarda([this] { q->reject(); });
    QObject::connect(B_OK, &QToolButton::clicked, q, confirma);
    QObject::connect(OK1, &QAction::triggered, q, confirma);
    QObject::connect(DBGrid1, &QAbstractItemView::doubleClicked, q, confirma);
    QObject::connect(B_Cancela, &QToolButton::clicked, q, cancela);
    QObject::connect(Cancela1, &QAction::triggered, q, cancela);
    QObject::connect(B_Localiza, &QToolButton::clicked, q, guarda([this] { B_LocalizaClick(); }));
    QObject::connect(Pesquisar1, &QAction::triggered, q, guarda([this] { B_LocalizaClick(); }));
    QObject::connect(Localizar1, &QAction::triggered, q, guarda([this] { Localizar1Click(); }));
    QObject::connect(Word_Search, &QLineEdit::textChanged, q, [this](const QString &texto) {
        forms::runGuarded([&] { B_Localiza->setEnabled(!texto.isEmpty()); });
    });
    QObject::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, q, [this](int coluna) {
        forms::runGuarded([&] { DBGrid1TitleClick(coluna); });
    });
    QObject::connect(DataSource1, &QueryModel::opened, q, guarda([this] { QueryAfterOpen(); }));
    QObject::connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, q,
                     [this](const QModelIndex &atual) {
                         forms::runGuarded([&] { DataSource1->setLinhaAtual(atual.isValid() ? atual.row() : -1); });
                     });

    // Keys: the search box's own menu takes Enter before the form's menu.
    for (QWidget *w : std::initializer_list<QWidget *>{q, Word_Search, DBGrid1, ComboBox1, ComboBox2,
                                                       RadioMaiuscula, RadioMinuscula, RadioIdentico})
        w->installEventFilter(q);
}

void TF_PesquisaGlobal5::Private::B_LocalizaClick()
{
    {
        forms::WaitCursor ampulheta;
        QStringList linhas = Query.sql();
        TrocaFiltro(linhas, MontaWhere(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                                       modoCaixa()));
        Query.setSql(linhas);
        DataSource1->open();
    }
    // Counting stops at two: one row is taken at once; two or more leave the
    // choice to the user, on the first row, and end the action here.
    DataSource1->fetchAtLeast(2);
    const int linhas = qMin(DataSource1->rowCount(), 2);
    if (linhas >= 2) {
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
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5::Private::DBGrid1TitleClick(int coluna)
{
    OrdenaPorTitulo(*DataSource1, DataSource1->fieldNames().value(coluna));
}

// After every opening: ROWID columns are hidden, the first row is current.
void TF_PesquisaGlobal5::Private::QueryAfterOpen()
{
    const QStringList nomes = DataSource1->fieldNames();
    int primeiraVisivel = -1;
    for (int c = 0; c < nomes.size(); ++c) {
        const bool rowid = nomes.at(c).toUpper() == QLatin1String("ROWID");
        DBGrid1->setColumnHidden(c, rowid);
        if (!rowid && primeiraVisivel < 0)
            primeiraVisivel = c;
    }
    DBGrid1->resizeColumnsToContents();
    const int limite = DBGrid1->fontMetrics().averageCharWidth() * 60;
    for (int c = 0; c < nomes.size(); ++c) {
        if (DBGrid1->columnWidth(c) > limite)
            DBGrid1->setColumnWidth(c, limite);
    }
    if (DataSource1->rowCount() > 0 && primeiraVisivel >= 0)
        DBGrid1->setCurrentIndex(DataSource1->index(0, primeiraVisivel));
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setModal(true);
    setSizeGripEnabled(true);

    d->criaBarra();
    d->criaPainel();
    d->criaGrade();
    d->criaMenus();
    auto *forma = new QVBoxLayout(this);
    forma->setContentsMargins(0, 0, 0, 0);
    forma->setSpacing(0);
    forma->addWidget(d->Panel_ToolBar);
    forma->addWidget(d->Panel1);
    forma->addWidget(d->DBGrid1, 1);
    d->ligaEventos();

    retraduz();
    resize(680, 460);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::retraduz()
{
    setWindowTitle(tr("Pesquisa "));
    d->B_OK->setText(tr("&OK"));
    d->B_Cancela->setText(tr("&Cancela"));
    d->B_Localiza->setText(tr("&Localizar"));
    d->B_Localiza->setToolTip(tr("Localiza um registro"));
    d->RadioMaiuscula->setText(tr("&Maiúsculas"));
    d->RadioMinuscula->setText(tr("Mi&núsculas"));
    d->RadioIdentico->setText(tr("&Idêntico"));
    d->Pesquisar1->setText(tr("&Localizar"));
    d->OK1->setText(tr("OK"));
    d->Cancela1->setText(tr("Cancela"));
    d->Localizar1->setText(tr("Localizar"));
}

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
        d->ComboBox1->clear();
        d->ComboBox1->addItems(nomes);
        int rowid = -1;
        for (int c = 0; c < nomes.size(); ++c) {
            if (nomes.at(c).toUpper() == QLatin1String("ROWID"))
                rowid = c;
        }
        d->ComboBox1->setCurrentIndex(DefaultField - 1 < nomes.size() ? DefaultField - 1 : -1);
        if (rowid >= 0) {
            // The preselection counts the ROWID column; once it is gone the
            // same column stays selected (none, if it was the ROWID).
            const bool eraRowid = d->ComboBox1->currentIndex() == rowid;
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
        if (coluna < 0 || coluna >= d->DataSource1->columnCount()) {
            foraDaLista = true;
        } else {
            const QModelIndex atual = d->DBGrid1->currentIndex();
            const int linha = atual.isValid() ? atual.row() : 0;
            valor = d->DataSource1->value(linha, coluna);
        }
    }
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
    auto *tecla = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    switch (tecla->key()) {
    case Qt::Key_F3:
        if (d->Pesquisar1->isEnabled())
            d->Pesquisar1->trigger();
        return true;
    case Qt::Key_Escape:
        d->Cancela1->trigger();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == d->Word_Search)
            d->Localizar1->trigger();
        else
            d->OK1->trigger();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TF_PesquisaGlobal5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retraduz();
    QDialog::changeEvent(event);
}

} // namespace romaneio::lookup
