#pragma once
// Pieces the lookup dialogs share: the white toolbar strip with its flat
// buttons, the context-menu items whose keys the dialogs route themselves,
// the read-only grid with a row indicator, the case-mode radio buttons and
// the row count that ends a search. Internal to the lookup library.

#include "romaneio/lookup/lookup_sql.h"

#include <QKeySequence>
#include <QStyle>

class QAbstractItemModel;
class QAction;
class QDialog;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

namespace romaneio::lookup {

class QueryModel;

namespace detail {

// A flat speed button (picture above the caption) that never takes the focus.
QToolButton *botaoRapido(QWidget *parent, const char *nome, QStyle::StandardPixmap icone);

// A context-menu item; its key only shows in the menu, the dialog routes it.
QAction *itemMenu(QMenu *menu, const char *nome, const QKeySequence &atalho);

// The toolbar strip with "&OK" and "&Cancela" first.
struct BarraPesquisa
{
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QHBoxLayout *botoes = nullptr;   // ends with a stretch: insert before it
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
};
BarraPesquisa criaBarra(QWidget *form);

// The read-only grid: row selection, lines, clickable titles, row indicator.
QTableView *criaGrade(QWidget *parent, QAbstractItemModel *modelo, const char *nome);

struct RadiosCaixa
{
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    ModoCaixa modo() const;
};
RadiosCaixa criaRadiosCaixa(QWidget *parent);

// True when w is panel or lies inside it.
bool dentroDe(const QObject *w, const QWidget *panel);

// Shows menu on a right click on w (on the viewport of a view).
void ligaMenu(QWidget *w, QMenu *menu);

// The keys of a lookup dialog, as its menus' shortcuts would route them: F3
// the search item (when enabled), Esc cancel, Enter the search box's item
// when the key comes from the search box (or panel), else OK. True when the
// key was taken.
bool roteiaTecla(const QKeyEvent *tecla, bool naBusca, QAction *pesquisar, QAction *cancela, QAction *localizar,
                 QAction *ok);

// The end of a search: with two or more rows the first becomes current and
// the user action ends silently; with exactly one the dialog confirms it.
void contaEConfirma(QueryModel &modelo, QTableView *grade, QDialog *dialogo);

} // namespace detail
} // namespace romaneio::lookup
