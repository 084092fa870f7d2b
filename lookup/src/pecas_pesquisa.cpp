#include "pecas_pesquisa_p.h"

#include "romaneio/forms/guard.h"
#include "romaneio/lookup/query_model.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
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
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction *itemMenu(QMenu *menu, const char *nome, const QKeySequence &atalho)
{
    auto *a = new QAction(menu);
    a->setObjectName(QLatin1String(nome));
    a->setShortcut(atalho);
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

QTableView *criaGrade(QWidget *parent, QAbstractItemModel *modelo, const char *nome)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(nome));
    g->setModel(modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setShowGrid(true);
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
        QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, linhas,
                         [linhas](const QModelIndex &atual) { linhas->setLinhaAtual(atual.isValid() ? atual.row() : -1); });
    }
    return g;
}

bool dentroDe(const QObject *w, const QWidget *panel)
{
    auto *widget = qobject_cast<const QWidget *>(w);
    return widget && (widget == panel || panel->isAncestorOf(widget));
}

void ligaMenu(QWidget *w, QMenu *menu)
{
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *vista = qobject_cast<QAbstractScrollArea *>(w);
    QObject::connect(w, &QWidget::customContextMenuRequested, menu, [w, vista, menu](const QPoint &p) {
        menu->popup((vista ? vista->viewport() : w)->mapToGlobal(p));
    });
}

bool roteiaTecla(const QKeyEvent *tecla, bool naBusca, QAction *pesquisar, QAction *cancela, QAction *localizar,
                 QAction *ok)
{
    if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (tecla->key()) {
    case Qt::Key_F3:
        if (pesquisar->isEnabled())
            pesquisar->trigger();
        return true;
    case Qt::Key_Escape:
        cancela->trigger();
        return true;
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
    return ModoCaixa::Identico;
}

RadiosCaixa criaRadiosCaixa(QWidget *parent)
{
    RadiosCaixa r;
    r.RadioMaiuscula = new QRadioButton(parent);
    r.RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    r.RadioMaiuscula->setChecked(true);
    r.RadioMinuscula = new QRadioButton(parent);
    r.RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    r.RadioIdentico = new QRadioButton(parent);
    r.RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    return r;
}

void contaEConfirma(QueryModel &modelo, QTableView *grade, QDialog *dialogo)
{
    modelo.fetchAtLeast(2);
    const int linhas = qMin(modelo.rowCount(), 2);
    if (linhas >= 2) {
        const int coluna = grade->currentIndex().isValid() ? grade->currentIndex().column() : 0;
        grade->setCurrentIndex(grade->model()->index(0, coluna));
        forms::abortSilently();
    }
    if (linhas == 1)
        dialogo->accept();
}

} // namespace romaneio::lookup::detail
