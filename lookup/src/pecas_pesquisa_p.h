#pragma once
// Pieces the lookup dialogs share: the white toolbar strip with its flat
// buttons, the context-menu items whose keys the dialogs route themselves,
// the read-only grid with a row indicator, the case-mode radio buttons and
// the row count that ends a search. Internal to the lookup library.

#include "romaneio/lookup/lookup_sql.h"

#include <QKeySequence>
#include <QStringList>
#include <QStyle>

#include <initializer_list>

namespace romaneio::data {
class Query;
}

class QAbstractItemModel;
class QAction;
class QComboBox;
class QDialog;
class QGridLayout;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class QVBoxLayout;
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
    QFrame *ToolButton2 = nullptr;      // with acrescentaLocaliza only
    QToolButton *B_Localiza = nullptr;  // with acrescentaLocaliza only
};
BarraPesquisa criaBarra(QWidget *form);

// A separator and "&Localizar" (off until there is a text) after "&Cancela".
void acrescentaLocaliza(BarraPesquisa &barra);

// The read-only grid: row selection, lines, clickable titles, row indicator.
QTableView *criaGrade(QWidget *parent, QAbstractItemModel *modelo, const char *nome);

struct RadiosCaixa
{
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    ModoCaixa modo() const;
    // The captions, in the language of the moment.
    void traduz() const;
};
RadiosCaixa criaRadiosCaixa(QWidget *parent);

// The search panel Panel1: column ComboBox1, predicate ComboBox2 (offering
// predicados), the text Word_Search on the first row of the grid, the case
// mode on the second, spanning colunas columns. Insert before the stretch of
// segunda to put more on that row.
struct PainelBusca
{
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    RadiosCaixa caixa;
    QGridLayout *painel = nullptr;
    QHBoxLayout *segunda = nullptr;
};
PainelBusca criaPainelBusca(QWidget *form, const QStringList &predicados, int colunas = 3);

// The grid's menu PopupMenu1: Pesquisar1 (F3), the separator when asked
// for, OK1 (Enter) and Cancela1 (Esc).
struct MenuGrade
{
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
};
MenuGrade criaMenuGrade(QWidget *dono, bool separador);

// The search box's menu PopupMenu2, holding the single Enter item nomeItem.
QMenu *criaMenuBusca(QWidget *dono, const char *nomeItem, QAction *&item);

// The form's column: toolbar, search panel and grid, which takes the height.
QVBoxLayout *montaForma(QDialog *form, QWidget *barra, QWidget *painel, QTableView *grade);

// "&OK"/"OK1" and the grid's double click confirm, "&Cancela"/"Cancela1"
// cancel; each guarded. Without grade the double click is the caller's.
void ligaConfirmacao(QDialog *form, QToolButton *ok, QAction *ok1, QToolButton *cancela, QAction *cancela1,
                     QTableView *grade);

// After every opening the first row is current and the columns fit.
void ligaPrimeiraLinha(QDialog *form, QTableView *grade, QueryModel *modelo);

// A click on a title orders the rows by that column's name.
void ligaOrdenacaoPorTitulo(QDialog *form, QTableView *grade, QueryModel *modelo);

// The texts every lookup dialog shares, in the dialog's own translation
// context.
void traduzComuns(QDialog *form, QToolButton *ok, QToolButton *cancela, QAction *ok1, QAction *cancela1);

// The column list: each column's title in the language of the moment, its
// name as the item's data.
void preencheColunas(QComboBox *colunas, const QStringList &nomes);
// The column titles and the predicate words again, after a change of language.
void traduzListas(QComboBox *colunas, QComboBox *predicados);
// The chosen column's name and the chosen predicate as the search composes
// them, whatever the lists show.
QString colunaEscolhida(const QComboBox *colunas);
QString predicadoEscolhido(const QComboBox *predicados);
// The dialog filters the keys of each of widgets.
void filtraTeclas(QDialog *form, std::initializer_list<QWidget *> widgets);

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

// After a search run by Enter in the search box: the grid takes the focus,
// unless it lists nothing; then the box keeps it, its text selected, so that
// what the user types next is a new search and not keys lost on an empty
// grid (whose Enter would confirm nothing).
void focoAposBusca(QLineEdit *busca, QTableView *grade);

// An exact ("Idêntico") comparison of a numeric column with a text that is
// no number is refused by the server (ORA-01722): the user is told so in
// words and the search does not run (the action ends here). The column's
// type is the one the listing last showed: its declared type, or for a
// computed column the values it read; a listing never opened is let by.
void recusaTextoQueNaoENumero(QWidget *form, const QueryModel &listagem, const QString &coluna,
                              const QString &operador, const QString &texto, ModoCaixa modo);

} // namespace detail
} // namespace romaneio::lookup
