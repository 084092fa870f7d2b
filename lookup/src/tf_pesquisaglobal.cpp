/*
 * Runs a modal dialog that lists the rows of a query, optionally narrowed by a search text, and
 * returns one column of the row the user confirms. Open shows the dialog, and showing it resets
 * the search box and runs the query. Buttons, menu items and filtered keys then lead to the same
 * search and confirm actions. When WordSearch is set, the query must have a parameter of that
 * name, which receives the pattern before every run. On acceptance the whole row is copied to
 * Results before the query is closed.
 */
#include "romaneio/lookup/tf_pesquisaglobal.h"

#include "pecas_pesquisa_p.h"

#include "romaneio/forms/guard.h"
#include "romaneio/lookup/grid_sort.h"
#include "romaneio/lookup/query_model.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace romaneio::lookup {

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {
// Capitals for the letters a to z only, as the search has always done.
QString maiusculasAscii(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        // Accented letters pass through unchanged: "São 12b" becomes "SãO 12B".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return r;
}
} // namespace

struct TF_PesquisaGlobal::Private
{
    // Back pointer to the dialog, through which the pattern reaches its Query.
    TF_PesquisaGlobal *q = nullptr;
    QueryModel *DataSource1 = nullptr;

    detail::BarraPesquisa barra;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar2 = nullptr;

    // The pattern of the search mode, bound as the WordSearch parameter.
    void ligaPadrao()
    {
        // Trimming makes a text of blanks count as empty. Any % the user types stays in the
        // pattern as a wildcard.
        const QString texto = maiusculasAscii(Word_Search->text()).trimmed();
        // With "abc" typed, the modes give "ABC%" for RadioButton2, "%ABC" for RadioButton3 and
        // "%ABC%" otherwise. An empty text leaves nothing but wildcards.
        const QString padrao = RadioButton2->isChecked()   ? texto + QLatin1Char('%')
                               : RadioButton3->isChecked() ? QLatin1Char('%') + texto
                                                           : QLatin1Char('%') + texto + QLatin1Char('%');
        q->Query.paramByName(QStringLiteral("WordSearch")).setAsString(padrao);
    }
    void B_PesquisaClick()
    {
        forms::WaitCursor ampulheta;
        // The pattern must be bound before the opening, which is what runs the query with it.
        ligaPadrao();
        DataSource1->open();
    }
};

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->q = this;
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setModal(true);
    setSizeGripEnabled(true);

    d->barra = detail::criaBarra(this);
    d->B_OK = d->barra.B_OK;
    d->B_Cancela = d->barra.B_Cancela;

    d->Panel1 = new QWidget(this);
    d->Panel1->setObjectName(QStringLiteral("Panel1"));
    d->B_Pesquisa = detail::botaoRapido(d->Panel1, "B_Pesquisa", QStyle::SP_FileDialogContentsView);
    d->B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->Label1 = new QLabel(d->Panel1);
    d->Label1->setObjectName(QStringLiteral("Label1"));
    d->Word_Search = new QLineEdit(QStringLiteral("%"), d->Panel1);
    d->Word_Search->setObjectName(QStringLiteral("Word_Search"));
    d->Word_Search->setMinimumWidth(d->Word_Search->fontMetrics().averageCharWidth() * 24);
    d->RadioButton1 = new QRadioButton(d->Panel1);
    d->RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // The three buttons share Panel1 as parent, so Qt keeps them exclusive and one mode is in
    // force from the start.
    d->RadioButton1->setChecked(true);
    d->RadioButton2 = new QRadioButton(d->Panel1);
    d->RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    d->RadioButton3 = new QRadioButton(d->Panel1);
    d->RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    auto *painel = new QVBoxLayout(d->Panel1);
    painel->setContentsMargins(6, 6, 6, 4);
    painel->setSpacing(4);
    auto *linha1 = new QHBoxLayout;
    linha1->addWidget(d->Word_Search, 1);
    linha1->addWidget(d->B_Pesquisa);
    auto *linha2 = new QHBoxLayout;
    linha2->setSpacing(12);
    linha2->addWidget(d->Label1);
    linha2->addWidget(d->RadioButton1);
    linha2->addWidget(d->RadioButton2);
    linha2->addWidget(d->RadioButton3);
    linha2->addStretch(1);
    painel->addLayout(linha1);
    painel->addLayout(linha2);

    // Created before the grid, which takes it as its model. The dialog is its parent and deletes
    // it.
    d->DataSource1 = new QueryModel(Query, this);
    d->DataSource1->setObjectName(QStringLiteral("DataSource1"));
    d->DBGrid1 = detail::criaGrade(this, d->DataSource1, "DBGrid1");

    // The grid's menu and the search panel's; the form has none of its own.
    const detail::MenuGrade menu = detail::criaMenuGrade(d->DBGrid1, false);
    d->PopupMenu1 = menu.PopupMenu1;
    d->Pesquisar1 = menu.Pesquisar1;
    d->OK1 = menu.OK1;
    d->Cancela1 = menu.Cancela1;
    d->PopupMenu2 = detail::criaMenuBusca(d->Panel1, "Pesquisar2", d->Pesquisar2);
    detail::ligaMenu(d->DBGrid1, d->PopupMenu1);
    detail::ligaMenu(d->Panel1, d->PopupMenu2);

    detail::montaForma(this, d->barra.Panel_ToolBar, d->Panel1, d->DBGrid1);

    using forms::guarded;
    detail::ligaConfirmacao(this, d->B_OK, d->OK1, d->B_Cancela, d->Cancela1, d->DBGrid1);
    connect(d->B_Pesquisa, &QToolButton::clicked, this, guarded([this] { d->B_PesquisaClick(); }));
    connect(d->Pesquisar1, &QAction::triggered, this, guarded([this] { d->B_PesquisaClick(); }));
    // Enter in the search panel ends up here. The focus moves to the grid so that a second Enter
    // confirms the current row; if the search fails, the error skips that step and the focus stays
    // where it was.
    connect(d->Pesquisar2, &QAction::triggered, this, guarded([this] {
                d->B_PesquisaClick();
                d->DBGrid1->setFocus(Qt::OtherFocusReason);
            }));
    connect(d->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded([this](int coluna) { OrdenaPorColuna(d->DBGrid1, coluna); }));
    detail::ligaPrimeiraLinha(this, d->DBGrid1, d->DataSource1);
    // The dialog is filtered too, so a key that the focused widget ignores is still caught here
    // before QDialog can act on it.
    detail::filtraTeclas(this, {this, d->Word_Search, d->DBGrid1, d->RadioButton1, d->RadioButton2, d->RadioButton3});

    // Needs every widget and action above to exist, as it writes to them without checking.
    retraduz();
    resize(680, 460);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

// Changes captions and hints only, so the typed text, the chosen mode and the listed rows survive
// a change of language.
void TF_PesquisaGlobal::retraduz()
{
    detail::traduzComuns(this, d->B_OK, d->B_Cancela, d->OK1, d->Cancela1);
    d->B_Pesquisa->setText(tr("&Pesquisar"));
    d->Label1->setText(tr("Modo de Pesquisa:"));
    d->RadioButton1->setText(tr("Conteúdo"));
    d->RadioButton1->setToolTip(tr("Considera o conteúdo do campo para executar a pesquisa"));
    d->RadioButton2->setText(tr("Iniciado por"));
    d->RadioButton2->setToolTip(tr("Considera o início do campo para executar a pesquisa"));
    d->RadioButton3->setText(tr("Finalizado por"));
    d->RadioButton3->setToolTip(tr("Considera o final do campo para executar a pesquisa"));
    d->Pesquisar1->setText(tr("&Pesquisar"));
    d->Pesquisar2->setText(tr("&Localizar"));
}

void TF_PesquisaGlobal::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retraduz();
    QDialog::changeEvent(event);
}

QVariant TF_PesquisaGlobal::Open()
{
    // Declared before exec so that the rows are dropped and the query closed on every way out,
    // including the exception below. The values returned are copies taken before that.
    struct Fecha
    {
        QueryModel *m;
        ~Fecha() { m->clear(); }
    } fecha{d->DataSource1};
    // A query that failed to open leaves the dialog usable, so it can be accepted with nothing
    // active; that counts as no choice.
    if (exec() != QDialog::Accepted || !Query.active())
        return QVariant();
    const QModelIndex atual = d->DBGrid1->currentIndex();
    // Without a current cell the first row is taken. On an empty list the check below then returns
    // an invalid value, the same answer as a cancel.
    const int linha = atual.isValid() ? atual.row() : 0;
    if (linha >= d->DataSource1->rowCount())
        return QVariant();
    QVariantList valores;
    for (int c = 0; c < d->DataSource1->columnCount(); ++c)
        valores << d->DataSource1->value(linha, c);
    // ResultField counts from 1, while the message shows the index from 0: with two columns, a
    // ResultField of 3 is reported as 2.
    if (ResultField < 1 || ResultField > valores.size())
        throw std::out_of_range(tr("Índice de lista fora dos limites (%1)").arg(ResultField - 1).toStdString());
    // Reached only with a valid choice, so a cancelled dialog or a bad ResultField leaves the
    // earlier Results in place.
    Results = valores;
    return valores.at(ResultField - 1);
}

// Counts from 1 like ResultField, but an index out of range gives an invalid value instead of an
// exception.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

// The dialog keeps ownership, and the model is emptied whenever Open returns.
QueryModel *TF_PesquisaGlobal::modelo() const
{
    return d->DataSource1;
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A failing query is reported here and does not unwind into Qt's event handling; the dialog
    // then stays open with an empty grid.
    forms::runGuarded([this] {
        // Without WordSearch both the panel and F3 are out of reach, so no search tries to bind a
        // parameter that the query may lack.
        d->Pesquisar1->setEnabled(WordSearch);
        d->Word_Search->clear();
        d->Panel1->setVisible(WordSearch);
        if (WordSearch) {
            d->Word_Search->setFocus(Qt::OtherFocusReason);
            // Must follow the clearing of the box, so that each opening starts from an empty text.
            // The search mode is kept from the last time.
            d->ligaPadrao();
        } else {
            d->DBGrid1->setFocus(Qt::OtherFocusReason);
        }
        d->DataSource1->open();
    });
}

bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored so that the keypad's Enter works like the main one. With Shift,
    // Ctrl or Alt held the key goes its normal way.
    if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    const bool naGrade = watched == d->DBGrid1;
    switch (tecla->key()) {
    case Qt::Key_F3:
        // The grid's menu holds F3 and Esc; elsewhere they do nothing.
        if (naGrade && d->Pesquisar1->isEnabled())
            d->Pesquisar1->trigger();
        return true;
    case Qt::Key_Escape:
        if (naGrade)
            d->Cancela1->trigger();
        // Taken even outside the grid, because QDialog would otherwise close on Esc.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (naGrade)
            d->OK1->trigger();
        else if (detail::dentroDe(watched, d->Panel1))
            d->Pesquisar2->trigger();
        // Also taken when neither the grid nor the panel had the key, so Enter cannot press a
        // default button of the dialog.
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace romaneio::lookup
