#pragma once
// TF_PesquisaGlobal5Report: the lookup for report filters that may take
// several codes at once. The caller fills parametrosPesquisa and calls Open;
// it gets the keys (as text) of the rows the user ticked, or of the one row
// picked, or no list at all when the user cancels.
//
// In multi-selection mode the statement's first column is SEL (0 or 1), the
// tick column; ticks live in the dialog's own copy of the rows (a vector
// beside the rows read), never in the database, and every new search drops
// them. An active-flag column (1 active, 0 inactive; the statement's last
// column, named by nomeCampoAtivo or found as ATIVO) adds the boxes "Ativos"
// and "Inativos", which filter the rows on the server; inactive rows show in
// red. Besides SEL and the flag the statement returns at most nine columns.
//
// One instance, F_PesquisaGlobal5Report, lives from library start-up to
// unload. The parameters go back to their defaults after every use.

#include "romaneio/lookup/tf_pesquisaglobal5.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace romaneio::lookup {

struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField = 1;       // key column, from 1, SEL not counted
    QVariant DefaultField = 2;      // column preselected for the search, from 1
    QVariant DefaultOperator = 3;   // predicate preselected, from 1 ("Contendo")
    QString nomeCampoAtivo;         // in capitals; empty: ATIVO when the statement mentions it
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the dialog modally. On OK: in multi-selection mode the key of the
    // only row when the result holds one, else the keys of the ticked rows
    // in row order (empty when none is ticked); in single mode the key of
    // the current row (one empty text on an empty list). On cancel, or when
    // the statement fails, no list (null). Errors are not shown.
    std::unique_ptr<QStringList> Open();

    QString Predicado(const QString &operador, const QString &valor) const;

    // Ticks of the current list (multi-selection mode).
    bool marcado(int linha) const;
    int linhasLidas() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retraduz();
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;

} // namespace romaneio::lookup
