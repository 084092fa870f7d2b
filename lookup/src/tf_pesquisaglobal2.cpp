#include "romaneio/lookup/tf_pesquisaglobal2.h"

#include "pecas_pesquisa_p.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/lookup/grid_sort.h"
#include "romaneio/lookup/lookup_sql.h"
#include "romaneio/lookup/query_model.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace romaneio::lookup {

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

struct TF_PesquisaGlobal2::Private
{
    TF_PesquisaGlobal2 *q = nullptr;
    data::Query Query{QStringLiteral("Data_Base")};
    QueryModel *DataSource1 = nullptr;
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
        forms::WaitCursor ampulheta;
        QStringList linhas = Query.sql();
        TrocaFiltro(linhas, MontaWhere(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                                       caixa.modo()));
        Query.setSql(linhas);
        DataSource1->open();
    }
    void Localizar1Click()
    {
        B_PesquisaClick();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
};

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->q = this;
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setModal(true);
    setSizeGripEnabled(true);

    d->barra = detail::criaBarra(this);
    d->B_OK = d->barra.B_OK;
    d->B_Cancela = d->barra.B_Cancela;

    d->Panel1 = new QWidget(this);
    d->Panel1->setObjectName(QStringLiteral("Panel1"));
    d->ComboBox1 = new QComboBox(d->Panel1);
    d->ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    d->ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    d->ComboBox1->setMinimumContentsLength(12);
    d->ComboBox2 = new QComboBox(d->Panel1);
    d->ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    d->ComboBox2->addItems({PredContendo, PredIniciado, PredFinalizado, QStringLiteral("="), QStringLiteral("<"),
                            QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    d->Word_Search = new QLineEdit(d->Panel1);
    d->Word_Search->setObjectName(QStringLiteral("Word_Search"));
    d->Word_Search->setMaxLength(32767);
    d->Word_Search->setMinimumWidth(d->Word_Search->fontMetrics().averageCharWidth() * 24);
    d->B_Pesquisa = detail::botaoRapido(d->Panel1, "B_Pesquisa", QStyle::SP_FileDialogContentsView);
    d->B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->caixa = detail::criaRadiosCaixa(d->Panel1);
    auto *painel = new QGridLayout(d->Panel1);
    painel->setContentsMargins(6, 6, 6, 4);
    painel->setHorizontalSpacing(6);
    painel->setVerticalSpacing(4);
    painel->addWidget(d->ComboBox1, 0, 0);
    painel->addWidget(d->ComboBox2, 0, 1);
    painel->addWidget(d->Word_Search, 0, 2);
    painel->addWidget(d->B_Pesquisa, 0, 3);
    auto *caixas = new QHBoxLayout;
    caixas->setSpacing(12);
    caixas->addWidget(d->caixa.RadioMaiuscula);
    caixas->addWidget(d->caixa.RadioMinuscula);
    caixas->addWidget(d->caixa.RadioIdentico);
    caixas->addStretch(1);
    painel->addLayout(caixas, 1, 0, 1, 4);
    painel->setColumnStretch(2, 1);

    d->DataSource1 = new QueryModel(d->Query, this);
    d->DataSource1->setObjectName(QStringLiteral("DataSource1"));
    d->DBGrid1 = detail::criaGrade(this, d->DataSource1, "DBGrid1");

    d->PopupMenu1 = new QMenu(this);
    d->PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    d->Pesquisar1 = detail::itemMenu(d->PopupMenu1, "Pesquisar1", QKeySequence(Qt::Key_F3));
    d->PopupMenu1->addSeparator();
    d->OK1 = detail::itemMenu(d->PopupMenu1, "OK1", QKeySequence(Qt::Key_Return));
    d->Cancela1 = detail::itemMenu(d->PopupMenu1, "Cancela1", QKeySequence(Qt::Key_Escape));
    d->PopupMenu2 = new QMenu(d->Panel1);
    d->PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    d->Localizar1 = detail::itemMenu(d->PopupMenu2, "Localizar1", QKeySequence(Qt::Key_Return));
    detail::ligaMenu(this, d->PopupMenu1);
    detail::ligaMenu(d->DBGrid1, d->PopupMenu1);
    detail::ligaMenu(d->Panel1, d->PopupMenu2);

    auto *forma = new QVBoxLayout(this);
    forma->setContentsMargins(0, 0, 0, 0);
    forma->setSpacing(0);
    forma->addWidget(d->barra.Panel_ToolBar);
    forma->addWidget(d->Panel1);
    forma->addWidget(d->DBGrid1, 1);

    using forms::guarded;
    connect(d->B_OK, &QToolButton::clicked, this, guarded([this] { accept(); }));
    connect(d->OK1, &QAction::triggered, this, guarded([this] { accept(); }));
    connect(d->DBGrid1, &QAbstractItemView::doubleClicked, this, guarded([this] { accept(); }));
    connect(d->B_Cancela, &QToolButton::clicked, this, guarded([this] { reject(); }));
    connect(d->Cancela1, &QAction::triggered, this, guarded([this] { reject(); }));
    connect(d->B_Pesquisa, &QToolButton::clicked, this, guarded([this] { d->B_PesquisaClick(); }));
    connect(d->Pesquisar1, &QAction::triggered, this, guarded([this] { d->B_PesquisaClick(); }));
    connect(d->Localizar1, &QAction::triggered, this, guarded([this] { d->Localizar1Click(); }));
    connect(d->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, guarded([this](int coluna) {
                OrdenaPorTitulo(*d->DataSource1, d->DataSource1->fieldNames().value(coluna));
            }));
    connect(d->DataSource1, &QueryModel::opened, this, [this] {
        if (d->DataSource1->rowCount() > 0)
            d->DBGrid1->setCurrentIndex(d->DataSource1->index(0, 0));
        d->DBGrid1->resizeColumnsToContents();
    });
    for (QWidget *w : std::initializer_list<QWidget *>{this, d->Word_Search, d->DBGrid1, d->ComboBox1, d->ComboBox2,
                                                       d->caixa.RadioMaiuscula, d->caixa.RadioMinuscula,
                                                       d->caixa.RadioIdentico})
        w->installEventFilter(this);

    retraduz();
    resize(680, 460);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

void TF_PesquisaGlobal2::retraduz()
{
    setWindowTitle(tr("Pesquisa "));
    d->B_OK->setText(tr("&OK"));
    d->B_Cancela->setText(tr("&Cancela"));
    d->B_Pesquisa->setText(tr("&Pesquisar"));
    d->caixa.RadioMaiuscula->setText(tr("&Maiúsculas"));
    d->caixa.RadioMinuscula->setText(tr("Mi&núsculas"));
    d->caixa.RadioIdentico->setText(tr("&Idêntico"));
    d->Pesquisar1->setText(tr("&Pesquisar"));
    d->OK1->setText(tr("OK"));
    d->Cancela1->setText(tr("Cancela"));
    d->Localizar1->setText(tr("&Localizar"));
}

void TF_PesquisaGlobal2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retraduz();
    QDialog::changeEvent(event);
}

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
        d->ComboBox1->clear();
        d->ComboBox1->addItems(d->DataSource1->fieldNames());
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
    d->DataSource1->clear();
    if (foraDaLista)
        throw std::out_of_range(tr("Índice de lista fora dos limites (%1)").arg(ResultField - 1).toStdString());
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
