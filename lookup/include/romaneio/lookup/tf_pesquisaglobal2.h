#pragma once
// TF_PesquisaGlobal2: the second single-selection lookup. As
// TF_PesquisaGlobal5 (the caller's SELECT as an inline view, a search on one
// column and a sort by a column title, both on the server), with these
// differences: the search button "&Pesquisar" sits in the search panel and is
// always enabled; the predicates list "Contendo" first; a search never
// confirms by itself, whatever it finds; a ROWID column is shown like any
// other; and Enter in any control of the search panel searches and moves to
// the grid.
//
// One instance, F_PesquisaGlobal2, lives from library start-up to unload.

#include "romaneio/lookup/tf_pesquisaglobal5.h"

#include <QDialog>
#include <QVariant>
#include <memory>

namespace romaneio::lookup {

class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Lists the rows of SQL and waits, modally, for the user's choice.
    // ResultField and DefaultField count the query's columns from 1;
    // DefaultOperator counts from 1 over "Contendo", "Iniciado", "Finalizado",
    // "=", "<", "<=", ">", ">=", "<>". Null on cancel, on close, on an empty
    // list and for a NULL value. Raises the database error when SQL is
    // rejected, and std::out_of_range after a confirmation when ResultField
    // is beyond the columns.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    QString Predicado(const QString &operador, const QString &valor) const;

    QueryModel *modelo() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retraduz();
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;

} // namespace romaneio::lookup
