/*
 * Builds the widgets that the lookup dialogs share and holds the behaviour common to them. The
 * create functions return structs of plain pointers whose widgets belong to their Qt parents; the
 * connect functions then tie buttons, menu items, grid and model to the dialog. Key presses become
 * menu actions in roteiaTecla, and the lists keep the real column and predicate names as item
 * data, apart from the translated text. After a search, the last functions move the focus, confirm
 * a single hit or refuse a text that is not a number.
 */
#include "pecas_pesquisa_p.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/forms/language_dispatcher.h"
#include "romaneio/forms/open_lists.h"
#include "romaneio/lookup/grid_sort.h"
#include "romaneio/lookup/query_model.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace romaneio::lookup::detail {

QToolButton *botaoRapido(QWidget *parent, const char *nome, QStyle::StandardPixmap icone)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(nome));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(parent->style()->standardIcon(icone));
    // A click on the button leaves the focus where it was, in the search box or the grid.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction *itemMenu(QMenu *menu, const char *nome, const QKeySequence &atalho)
{
    auto *a = new QAction(menu);
    a->setObjectName(QLatin1String(nome));
    a->setShortcut(atalho);
    // The shortcut is tied to the menu widget alone, so it mainly shows the key beside the item.
    // Two menus here both use Return; with a window-wide shortcut they would clash. The keys typed
    // in the dialog go through roteiaTecla.
    a->setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(a);
    return a;
}

BarraPesquisa criaBarra(QWidget *form)
{
    BarraPesquisa b;
    b.Panel_ToolBar = new QWidget(form);
    b.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    b.Panel_ToolBar->setAutoFillBackground(true);
    QPalette pal = b.Panel_ToolBar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    b.Panel_ToolBar->setPalette(pal);
    b.Panel_TopToolBar = new QWidget(b.Panel_ToolBar);
    b.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    b.Panel_TopToolBar->setFixedHeight(3);
    b.ToolBar2 = new QWidget(b.Panel_ToolBar);
    b.ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    b.botoes = new QHBoxLayout(b.ToolBar2);
    b.botoes->setContentsMargins(4, 0, 4, 0);
    b.botoes->setSpacing(2);
    b.B_OK = botaoRapido(b.ToolBar2, "B_OK", QStyle::SP_DialogOkButton);
    b.B_Cancela = botaoRapido(b.ToolBar2, "B_Cancela", QStyle::SP_DialogCancelButton);
    b.botoes->addWidget(b.B_OK);
    b.botoes->addWidget(b.B_Cancela);
    b.botoes->addStretch(1);
    b.Bevel_Panel = new QFrame(b.Panel_ToolBar);
    b.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    b.Bevel_Panel->setFrameShape(QFrame::HLine);
    b.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    auto *faixa = new QVBoxLayout(b.Panel_ToolBar);
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->setSpacing(0);
    faixa->addWidget(b.Panel_TopToolBar);
    faixa->addWidget(b.ToolBar2);
    faixa->addWidget(b.Bevel_Panel);
    return b;
}

void acrescentaLocaliza(BarraPesquisa &barra)
{
    barra.ToolButton2 = new QFrame(barra.ToolBar2);
    barra.ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    barra.ToolButton2->setFrameShape(QFrame::VLine);
    barra.ToolButton2->setFrameShadow(QFrame::Sunken);
    barra.B_Localiza = botaoRapido(barra.ToolBar2, "B_Localiza", QStyle::SP_FileDialogContentsView);
    barra.B_Localiza->setEnabled(false);
    // Expects the bar as criaBarra left it: B_OK and B_Cancela hold positions 0 and 1, so 2 and 3
    // fall before the stretch and the buttons stay together on the left.
    barra.botoes->insertWidget(2, barra.ToolButton2);
    barra.botoes->insertWidget(3, barra.B_Localiza);
}

QTableView *criaGrade(QWidget *parent, QAbstractItemModel *modelo, const char *nome)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(nome));
    g->setModel(modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setShowGrid(true);
    // Tab leaves the grid for the next control instead of stepping through the cells.
    g->setTabKeyNavigation(false);
    g->setWordWrap(false);
    QHeaderView *titulos = g->horizontalHeader();
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(false);
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView *indicador = g->verticalHeader();
    indicador->setSectionResizeMode(QHeaderView::Fixed);
    indicador->setDefaultSectionSize(g->fontMetrics().height() + 6);
    indicador->setFixedWidth(g->fontMetrics().height() + 4);
    indicador->setDefaultAlignment(Qt::AlignCenter);
    // The row indicator follows the current row.
    if (auto *linhas = qobject_cast<QueryModel *>(modelo)) {
        // The selection model watched here is the one that setModel created above. A later
        // setModel on the same grid installs another, and the indicator would stop following the
        // current row.
        QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, linhas,
                         [linhas](const QModelIndex &atual) { linhas->setLinhaAtual(atual.isValid() ? atual.row() : -1); });
    }
    return g;
}

bool dentroDe(const QObject *w, const QWidget *panel)
{
    auto *widget = qobject_cast<const QWidget *>(w);
    // isAncestorOf is false for the panel itself, hence the first comparison. It is also false
    // across windows, so the opened list of a combo box does not count as inside the panel. The
    // panel must not be null.
    return widget && (widget == panel || panel->isAncestorOf(widget));
}

void ligaMenu(QWidget *w, QMenu *menu)
{
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *vista = qobject_cast<QAbstractScrollArea *>(w);
    QObject::connect(w, &QWidget::customContextMenuRequested, menu, [w, vista, menu](const QPoint &p) {
        // A scroll area such as the grid reports the point in the coordinates of its viewport, not
        // of its frame; mapping it from the wrong widget would shift the menu by the size of the
        // headers.
        menu->popup((vista ? vista->viewport() : w)->mapToGlobal(p));
    });
}

bool roteiaTecla(const QKeyEvent *tecla, bool naBusca, QAction *pesquisar, QAction *cancela, QAction *localizar,
                 QAction *ok)
{
    // The Enter of the numeric keypad carries KeypadModifier, so that one is ignored. With Shift,
    // Ctrl or Alt held, the key is not taken and returns false to the caller.
    if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (tecla->key()) {
    case Qt::Key_F3:
        // F3 counts as handled even while the search is disabled, so it does not travel on to the
        // widget.
        if (pesquisar->isEnabled())
            pesquisar->trigger();
        return true;
    case Qt::Key_Escape:
        cancela->trigger();
        return true;
    // The same key has two meanings: in the search controls it starts localizar, anywhere else it
    // confirms through ok.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (naBusca ? localizar : ok)->trigger();
        return true;
    default:
        return false;
    }
}

ModoCaixa RadiosCaixa::modo() const
{
    if (RadioMaiuscula->isChecked())
        return ModoCaixa::Maiusculas;
    if (RadioMinuscula->isChecked())
        return ModoCaixa::Minusculas;
    // Reached when neither of the first two is checked, so Identico needs no test of its own.
    return ModoCaixa::Identico;
}

void RadiosCaixa::traduz() const
{
    // The buttons are created without text, so this has to run once after criaRadiosCaixa and
    // again when the language changes.
    RadioMaiuscula->setText(QCoreApplication::translate("Pesquisa", "&Maiúsculas"));
    RadioMinuscula->setText(QCoreApplication::translate("Pesquisa", "Mi&núsculas"));
    RadioIdentico->setText(QCoreApplication::translate("Pesquisa", "&Idêntico"));
}

RadiosCaixa criaRadiosCaixa(QWidget *parent)
{
    RadiosCaixa r;
    // Radio buttons exclude each other among children of one parent, so all three must share it.
    r.RadioMaiuscula = new QRadioButton(parent);
    r.RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    r.RadioMaiuscula->setChecked(true);
    r.RadioMinuscula = new QRadioButton(parent);
    r.RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    r.RadioIdentico = new QRadioButton(parent);
    r.RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    return r;
}

PainelBusca criaPainelBusca(QWidget *form, const QStringList &predicados, int colunas)
{
    PainelBusca p;
    p.Panel1 = new QWidget(form);
    p.Panel1->setObjectName(QStringLiteral("Panel1"));
    p.ComboBox1 = new QComboBox(p.Panel1);
    p.ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    p.ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    p.ComboBox1->setMinimumContentsLength(12);
    p.ComboBox2 = new QComboBox(p.Panel1);
    p.ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The predicate itself rides as the item's data: the search is composed
    // on it, whatever the language shows.
    for (const QString &predicado : predicados)
        p.ComboBox2->addItem(predicado, predicado);
    // At this point ComboBox1 is still empty, so only the predicates get their shown words; the
    // columns get theirs in preencheColunas.
    traduzListas(p.ComboBox1, p.ComboBox2);
    p.Word_Search = new QLineEdit(p.Panel1);
    p.Word_Search->setObjectName(QStringLiteral("Word_Search"));
    p.Word_Search->setMaxLength(32767);
    p.Word_Search->setMinimumWidth(p.Word_Search->fontMetrics().averageCharWidth() * 24);
    p.caixa = criaRadiosCaixa(p.Panel1);
    p.painel = new QGridLayout(p.Panel1);
    p.painel->setContentsMargins(6, 6, 6, 4);
    p.painel->setHorizontalSpacing(6);
    p.painel->setVerticalSpacing(4);
    p.painel->addWidget(p.ComboBox1, 0, 0);
    p.painel->addWidget(p.ComboBox2, 0, 1);
    p.painel->addWidget(p.Word_Search, 0, 2);
    p.segunda = new QHBoxLayout;
    p.segunda->setSpacing(12);
    p.segunda->addWidget(p.caixa.RadioMaiuscula);
    p.segunda->addWidget(p.caixa.RadioMinuscula);
    p.segunda->addWidget(p.caixa.RadioIdentico);
    p.segunda->addStretch(1);
    // The row of radio buttons spans colunas columns, which leaves room for a caller to put more
    // controls beside Word_Search in the first row.
    p.painel->addLayout(p.segunda, 1, 0, 1, colunas);
    // Column 2 holds Word_Search, which takes the spare width when the dialog grows.
    p.painel->setColumnStretch(2, 1);
    return p;
}

MenuGrade criaMenuGrade(QWidget *dono, bool separador)
{
    MenuGrade m;
    m.PopupMenu1 = new QMenu(dono);
    m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m.Pesquisar1 = itemMenu(m.PopupMenu1, "Pesquisar1", QKeySequence(Qt::Key_F3));
    if (separador)
        m.N1 = m.PopupMenu1->addSeparator();
    m.OK1 = itemMenu(m.PopupMenu1, "OK1", QKeySequence(Qt::Key_Return));
    m.Cancela1 = itemMenu(m.PopupMenu1, "Cancela1", QKeySequence(Qt::Key_Escape));
    return m;
}

QMenu *criaMenuBusca(QWidget *dono, const char *nomeItem, QAction *&item)
{
    auto *menu = new QMenu(dono);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    // The item is handed back through the reference, for the caller to connect and translate.
    item = itemMenu(menu, nomeItem, QKeySequence(Qt::Key_Return));
    return menu;
}

QVBoxLayout *montaForma(QDialog *form, QWidget *barra, QWidget *painel, QTableView *grade)
{
    auto *forma = new QVBoxLayout(form);
    forma->setContentsMargins(0, 0, 0, 0);
    forma->setSpacing(0);
    forma->addWidget(barra);
    forma->addWidget(painel);
    // Only the grid has a stretch factor, so extra height goes to the rows and not to the bar or
    // the panel.
    forma->addWidget(grade, 1);
    return forma;
}

void ligaConfirmacao(QDialog *form, QToolButton *ok, QAction *ok1, QToolButton *cancela, QAction *cancela1,
                     QTableView *grade)
{
    using forms::guarded;
    QObject::connect(ok, &QToolButton::clicked, form, guarded([form] { form->accept(); }));
    QObject::connect(ok1, &QAction::triggered, form, guarded([form] { form->accept(); }));
    // With a null grade, double clicks stay unconnected and the caller decides what they do.
    if (grade)
        QObject::connect(grade, &QAbstractItemView::doubleClicked, form, guarded([form] { form->accept(); }));
    QObject::connect(cancela, &QToolButton::clicked, form, guarded([form] { form->reject(); }));
    QObject::connect(cancela1, &QAction::triggered, form, guarded([form] { form->reject(); }));
    // Esc in the open list of columns or predicates closes the list only.
    forms::keepEscForOpenLists(form);
}

void ligaPrimeiraLinha(QDialog *form, QTableView *grade, QueryModel *modelo)
{
    // Runs after each successful open, so a search or a title sort also returns to the first row.
    // Setting the current index moves the row indicator as well, through the connection made in
    // criaGrade. On an empty list no row is chosen, but the columns are still fitted to their
    // titles.
    QObject::connect(modelo, &QueryModel::opened, form, [grade, modelo] {
        if (modelo->rowCount() > 0)
            grade->setCurrentIndex(modelo->index(0, 0));
        grade->resizeColumnsToContents();
    });
}

void ligaOrdenacaoPorTitulo(QDialog *form, QTableView *grade, QueryModel *modelo)
{
    QObject::connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, form, forms::guarded([modelo](int coluna) {
                         // Sorts by the field name and not by the header text, which may be
                         // translated and unknown to the server.
                         OrdenaPorTitulo(*modelo, modelo->fieldNames().value(coluna));
                     }));
}

void traduzComuns(QDialog *form, QToolButton *ok, QToolButton *cancela, QAction *ok1, QAction *cancela1)
{
    form->setWindowTitle(QCoreApplication::translate("Pesquisa", "Pesquisa "));
    ok->setText(QCoreApplication::translate("Pesquisa", "&OK"));
    cancela->setText(QCoreApplication::translate("Pesquisa", "&Cancela"));
    ok1->setText(QCoreApplication::translate("Pesquisa", "OK"));
    cancela1->setText(QCoreApplication::translate("Pesquisa", "Cancela"));
}

namespace {

// The words of the three text predicates; the comparison signs read alike
// in every language.
QString nomePredicado(const QString &predicado)
{
    // Only the shown word changes here; Predicado compares with the untranslated name kept in the
    // item's data. Each word is a literal in its own call so that Qt's translation tools can
    // collect it.
    if (predicado == PredIniciado)
        return QCoreApplication::translate("Pesquisa", "Iniciado");
    if (predicado == PredFinalizado)
        return QCoreApplication::translate("Pesquisa", "Finalizado");
    if (predicado == PredContendo)
        return QCoreApplication::translate("Pesquisa", "Contendo");
    return predicado;
}

// The item's own name (its data), or its text for an item put in without one.
QString nomeDoItem(const QComboBox *lista)
{
    const QVariant nome = lista->currentData();
    return nome.isValid() ? nome.toString() : lista->currentText();
}

} // namespace

void preencheColunas(QComboBox *colunas, const QStringList &nomes)
{
    // Drops the earlier choice, so a preselected column must be set after this call. The items
    // follow the order of nomes, which makes an item's index the position of its column, counted
    // from 0.
    colunas->clear();
    for (const QString &nome : nomes)
        colunas->addItem(QueryModel::tituloColuna(nome), nome);
}

void traduzListas(QComboBox *colunas, QComboBox *predicados)
{
    // Each text is made anew from the item's data, so the items need a name there. Changing the
    // text in place keeps the current choice and the data.
    for (int i = 0; i < colunas->count(); ++i)
        colunas->setItemText(i, QueryModel::tituloColuna(colunas->itemData(i).toString()));
    for (int i = 0; i < predicados->count(); ++i)
        predicados->setItemText(i, nomePredicado(predicados->itemData(i).toString()));
}

QString colunaEscolhida(const QComboBox *colunas)
{
    return nomeDoItem(colunas);
}

QString predicadoEscolhido(const QComboBox *predicados)
{
    return nomeDoItem(predicados);
}

void filtraTeclas(QDialog *form, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets)
        w->installEventFilter(form);
}

void focoAposBusca(QLineEdit *busca, QTableView *grade)
{
    const QAbstractItemModel *linhas = grade->model();
    // With rows found, the user can go on with the arrow keys and Enter in the grid. With none,
    // the focus returns to the search box with its text selected, so that typing replaces it.
    if (linhas && linhas->rowCount(grade->rootIndex()) > 0) {
        grade->setFocus(Qt::OtherFocusReason);
        return;
    }
    busca->setFocus(Qt::OtherFocusReason);
    busca->selectAll();
}

void contaEConfirma(QueryModel &modelo, QTableView *grade, QDialog *dialogo)
{
    // Two rows are enough to tell a single hit from several, so a large result is not read to its
    // end. With no row at all, neither branch below applies and the function just returns.
    modelo.fetchAtLeast(2);
    const int linhas = qMin(modelo.rowCount(), 2);
    if (linhas >= 2) {
        // Goes to the first row but keeps the column the user was in; without a current cell it
        // takes column 0.
        const int coluna = grade->currentIndex().isValid() ? grade->currentIndex().column() : 0;
        grade->setCurrentIndex(grade->model()->index(0, coluna));
        // Ends the caller's action here, so the dialog stays open for the user to choose among the
        // rows.
        forms::abortSilently();
    }
    if (linhas == 1)
        dialogo->accept();
}

namespace {

bool numerica(const QueryModel &listagem, int coluna)
{
    const data::Query &query = listagem.query();
    if (coluna < query.fieldCount()) {
        const data::FieldType tipo = query.field(coluna).dataType();
        // The type declared by the query decides when it is known; the values are looked at only
        // for Unknown.
        if (tipo != data::FieldType::Unknown)
            return tipo == data::FieldType::Float || tipo == data::FieldType::Integer;
    }
    // The first value that is not NULL settles the answer. Only rows already read are examined,
    // and a column with nothing but NULL in them counts as not numeric.
    for (int linha = 0; linha < listagem.rowCount(); ++linha) {
        const QVariant v = listagem.value(linha, coluna);
        if (v.isNull())
            continue;
        const int t = v.typeId();
        return t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
    }
    return false;
}

} // namespace

void recusaTextoQueNaoENumero(QWidget *form, const QueryModel &listagem, const QString &coluna,
                              const QString &operador, const QString &texto, ModoCaixa modo)
{
    // Only a plain comparison on the bare column is checked. The LIKE predicates work on text, and
    // in the other two modes the column is wrapped in Upper or Lower, so it is compared as text
    // too.
    if (modo != ModoCaixa::Identico || operador == PredContendo || operador == PredIniciado
        || operador == PredFinalizado || texto.trimmed().isEmpty())
        return;
    const int indice = int(listagem.fieldNames().indexOf(coluna));
    // A column that the listing does not have is let through without a message.
    if (indice < 0 || !numerica(listagem, indice))
        return;
    const data::Query &query = listagem.query();
    // As the server reads it: the session's decimal character, no group
    // characters.
    QChar decimal = QLatin1Char('.');
    // The point stays in force when no database is found under the query's alias.
    if (data::Database *db = data::Database::byAlias(query.databaseName()))
        decimal = db->decimalSeparator();
    // The character goes into a pattern, where an unescaped point would match any character.
    const QString d = QRegularExpression::escape(QString(decimal));
    // With a comma as the decimal character, 12,5 and ,5 and -3 and 1e3 are accepted, while 12.5
    // and 1.234,5 are refused.
    const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(d));
    if (numero.match(texto.trimmed()).hasMatch())
        return;
    QMessageBox::warning(form, forms::messageCaption(forms::MessageCaption::Warning),
                         QCoreApplication::translate("TF_PesquisaGlobal5",
                                                     "A coluna \"%1\" é numérica: \"%2\" não é um número.")
                             .arg(QueryModel::tituloColuna(coluna), texto.trimmed()),
                         QMessageBox::Ok);
    // The action ends after the message, so this check has to come before the search changes the
    // query; the listing then stays as it was.
    forms::abortSilently();
}

} // namespace romaneio::lookup::detail
