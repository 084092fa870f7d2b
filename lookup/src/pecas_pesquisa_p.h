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

struct BarraPesquisa
{
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QWidget *ToolBar2 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QHBoxLayout *botoes = nullptr;   // ends with a stretch: insert before it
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

// The end of a search: with two or more rows the first becomes current and
// the user action ends silently; with exactly one the dialog confirms it.
void contaEConfirma(QueryModel &modelo, QTableView *grade, QDialog *dialogo);

} // namespace detail
} // namespace romaneio::lookup
