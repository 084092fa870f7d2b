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

    ModoCaixa modoCaixa() const
    {
        if (RadioMaiuscula->isChecked())
            return ModoCaixa::Maiusculas;
        if (RadioMinuscula->isChecked())
            return ModoCaixa::Minusculas;
        return ModoCaixa::Identico;
    }
};

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : QDialog(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setModal(true);
    setSizeGripEnabled(true);

    // Toolbar strip: a white panel with a thin top strip, the buttons and a
    // bottom line.
    d->Panel_ToolBar = new QWidget(this);
    d->Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    d->Panel_ToolBar->setAutoFillBackground(true);
    {
        QPalette pal = d->Panel_ToolBar->palette();
        pal.setColor(QPalette::Window, Qt::white);
        d->Panel_ToolBar->setPalette(pal);
    }
    d->Panel_TopToolBar = new QWidget(d->Panel_ToolBar);
    d->Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    d->Panel_TopToolBar->setFixedHeight(3);
    d->ToolBar2 = new QWidget(d->Panel_ToolBar);
    d->ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    d->B_OK = botaoRapido(d->ToolBar2, "B_OK", QStyle::SP_DialogOkButton);
    d->B_Cancela = botaoRapido(d->ToolBar2, "B_Cancela", QStyle::SP_DialogCancelButton);
    d->ToolButton2 = new QFrame(d->ToolBar2);
    d->ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    d->ToolButton2->setFrameShape(QFrame::VLine);
    d->ToolButton2->setFrameShadow(QFrame::Sunken);
    d->B_Localiza = botaoRapido(d->ToolBar2, "B_Localiza", QStyle::SP_FileDialogContentsView);
    d->B_Localiza->setEnabled(false);
    auto *barra = new QHBoxLayout(d->ToolBar2);
    barra->setContentsMargins(4, 0, 4, 0);
    barra->setSpacing(2);
    barra->addWidget(d->B_OK);
    barra->addWidget(d->B_Cancela);
    barra->addWidget(d->ToolButton2);
    barra->addWidget(d->B_Localiza);
    barra->addStretch(1);
    d->Bevel_Panel = new QFrame(d->Panel_ToolBar);
    d->Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    d->Bevel_Panel->setFrameShape(QFrame::HLine);
    d->Bevel_Panel->setFrameShadow(QFrame::Sunken);
    auto *faixa = new QVBoxLayout(d->Panel_ToolBar);
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->setSpacing(0);
    faixa->addWidget(d->Panel_TopToolBar);
    faixa->addWidget(d->ToolBar2);
    faixa->addWidget(d->Bevel_Panel);

    // Search panel.
    d->Panel1 = new QWidget(this);
    d->Panel1->setObjectName(QStringLiteral("Panel1"));
    d->ComboBox1 = new QComboBox(d->Panel1);
    d->ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    d->ComboBox1->setEditable(false);
    d->ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    d->ComboBox1->setMinimumContentsLength(12);
    d->ComboBox2 = new QComboBox(d->Panel1);
    d->ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    d->ComboBox2->setEditable(false);
    d->ComboBox2->addItems({PredIniciado, PredFinalizado, PredContendo, QStringLiteral("="),
                            QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                            QStringLiteral(">="), QStringLiteral("<>")});
    d->Word_Search = new QLineEdit(d->Panel1);
    d->Word_Search->setObjectName(QStringLiteral("Word_Search"));
    d->Word_Search->setMaxLength(32767);
    d->Word_Search->setMinimumWidth(d->Word_Search->fontMetrics().averageCharWidth() * 24);
    d->RadioMaiuscula = new QRadioButton(d->Panel1);
    d->RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    d->RadioMaiuscula->setChecked(true);
    d->RadioMinuscula = new QRadioButton(d->Panel1);
    d->RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    d->RadioIdentico = new QRadioButton(d->Panel1);
    d->RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto *painel = new QGridLayout(d->Panel1);
    painel->setContentsMargins(6, 6, 6, 4);
    painel->setHorizontalSpacing(6);
    painel->setVerticalSpacing(4);
    painel->addWidget(d->ComboBox1, 0, 0);
    painel->addWidget(d->ComboBox2, 0, 1);
    painel->addWidget(d->Word_Search, 0, 2);
    auto *caixas = new QHBoxLayout;
    caixas->setSpacing(12);
    caixas->addWidget(d->RadioMaiuscula);
    caixas->addWidget(d->RadioMinuscula);
    caixas->addWidget(d->RadioIdentico);
    caixas->addStretch(1);
    painel->addLayout(caixas, 1, 0, 1, 3);
    painel->setColumnStretch(2, 1);

    // The rows.
    d->DataSource1 = new QueryModel(d->Query, this);
    d->DataSource1->setObjectName(QStringLiteral("DataSource1"));
    d->DBGrid1 = new QTableView(this);
    d->DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    d->DBGrid1->setModel(d->DataSource1);
    d->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    d->DBGrid1->setShowGrid(true);
    d->DBGrid1->setTabKeyNavigation(false);
    d->DBGrid1->setWordWrap(false);
    d->DBGrid1->horizontalHeader()->setSectionsClickable(true);
    d->DBGrid1->horizontalHeader()->setHighlightSections(false);
    d->DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    d->DBGrid1->horizontalHeader()->setStretchLastSection(false);
    d->DBGrid1->verticalHeader()->setVisible(true);
    d->DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    d->DBGrid1->verticalHeader()->setDefaultSectionSize(d->DBGrid1->fontMetrics().height() + 6);
    // The row indicator: a narrow strip that marks the current row.
    d->DBGrid1->verticalHeader()->setFixedWidth(d->DBGrid1->fontMetrics().height() + 4);
    d->DBGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(d->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &atual) { d->DataSource1->setLinhaAtual(atual.isValid() ? atual.row() : -1); });

    auto *forma = new QVBoxLayout(this);
    forma->setContentsMargins(0, 0, 0, 0);
    forma->setSpacing(0);
    forma->addWidget(d->Panel_ToolBar);
    forma->addWidget(d->Panel1);
    forma->addWidget(d->DBGrid1, 1);

    // Context menus.
    d->PopupMenu1 = new QMenu(this);
    d->PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    d->Pesquisar1 = item(d->PopupMenu1, "Pesquisar1", QKeySequence(Qt::Key_F3));
    d->N1 = d->PopupMenu1->addSeparator();
    d->N1->setObjectName(QStringLiteral("N1"));
    d->OK1 = item(d->PopupMenu1, "OK1", QKeySequence(Qt::Key_Return));
    d->Cancela1 = item(d->PopupMenu1, "Cancela1", QKeySequence(Qt::Key_Escape));
    d->PopupMenu2 = new QMenu(d->Word_Search);
    d->PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    d->Localizar1 = item(d->PopupMenu2, "Localizar1", QKeySequence(Qt::Key_Return));

    setContextMenuPolicy(Qt::CustomContextMenu);
    d->DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    d->Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { d->PopupMenu1->popup(mapToGlobal(p)); });
    connect(d->DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { d->PopupMenu1->popup(d->DBGrid1->viewport()->mapToGlobal(p)); });
    connect(d->Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { d->PopupMenu2->popup(d->Word_Search->mapToGlobal(p)); });

    // Handlers, each run through the guard.
    const auto guarda = [](auto f) { return [f] { forms::runGuarded(f); }; };
    const auto confirma = guarda([this] { accept(); });
    const auto cancela = guarda([this] { reject(); });
    const auto localiza = [this] {
        {
            forms::WaitCursor ampulheta;
            QStringList linhas = d->Query.sql();
            TrocaFiltro(linhas, MontaWhere(d->ComboBox1->currentText(), d->ComboBox2->currentText(),
                                           d->Word_Search->text(), d->modoCaixa()));
            d->Query.setSql(linhas);
            d->DataSource1->open();
        }
        // Counting stops at two: one row is taken at once, two or more leave
        // the choice to the user on the first row.
        d->DataSource1->fetchAtLeast(2);
        const int linhas = qMin(d->DataSource1->rowCount(), 2);
        if (linhas >= 2) {
            d->DBGrid1->setCurrentIndex(d->DataSource1->index(0, d->DBGrid1->currentIndex().column()));
            forms::abortSilently();
        }
        if (linhas == 1)
            accept();
    };
    connect(d->B_OK, &QToolButton::clicked, this, confirma);
    connect(d->OK1, &QAction::triggered, this, confirma);
    connect(d->DBGrid1, &QAbstractItemView::doubleClicked, this, confirma);
    connect(d->B_Cancela, &QToolButton::clicked, this, cancela);
    connect(d->Cancela1, &QAction::triggered, this, cancela);
    connect(d->B_Localiza, &QToolButton::clicked, this, guarda(localiza));
    connect(d->Pesquisar1, &QAction::triggered, this, guarda(localiza));
    // A search that leaves two or more rows ends the action there, so the
    // focus then stays in the search box.
    connect(d->Localizar1, &QAction::triggered, this, guarda([this, localiza] {
                localiza();
                d->DBGrid1->setFocus(Qt::OtherFocusReason);
            }));
    connect(d->Word_Search, &QLineEdit::textChanged, this, [this](const QString &texto) {
        forms::runGuarded([&] { d->B_Localiza->setEnabled(!texto.isEmpty()); });
    });
    connect(d->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        forms::runGuarded([&] {
            OrdenaPorTitulo(*d->DataSource1, d->DataSource1->fieldNames().value(coluna));
        });
    });
    // After every opening: ROWID columns are hidden, the first row is current.
    connect(d->DataSource1, &QueryModel::opened, this, guarda([this] {
                const QStringList nomes = d->DataSource1->fieldNames();
                int primeiraVisivel = -1;
                for (int c = 0; c < nomes.size(); ++c) {
                    const bool rowid = nomes.at(c).toUpper() == QLatin1String("ROWID");
                    d->DBGrid1->setColumnHidden(c, rowid);
                    if (!rowid && primeiraVisivel < 0)
                        primeiraVisivel = c;
                }
                d->DBGrid1->resizeColumnsToContents();
                const int limite = d->DBGrid1->fontMetrics().averageCharWidth() * 60;
                for (int c = 0; c < nomes.size(); ++c) {
                    if (d->DBGrid1->columnWidth(c) > limite)
                        d->DBGrid1->setColumnWidth(c, limite);
                }
                if (d->DataSource1->rowCount() > 0 && primeiraVisivel >= 0)
                    d->DBGrid1->setCurrentIndex(d->DataSource1->index(0, primeiraVisivel));
            }));

    // Keys: the search box's own menu takes Enter before the form's menu.
    for (QWidget *w : std::initializer_list<QWidget *>{
             this, d->Word_Search, d->DBGrid1, d->ComboBox1, d->ComboBox2, d->RadioMaiuscula,
             d->RadioMinuscula, d->RadioIdentico})
        w->installEventFilter(this);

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
    if (resultado == QDialog::Accepted) {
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
