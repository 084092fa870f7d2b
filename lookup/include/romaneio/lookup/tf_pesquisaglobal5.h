#pragma once
// The single-selection lookup dialog. A caller hands it a SELECT; the dialog
// lists the statement's rows, lets the user narrow them by a search on one
// column and sort them by a column title (both run on the server), and returns
// the value of one column of the row the user confirms, or a null QVariant
// when nothing was chosen.
//
// One instance, F_PesquisaGlobal5, lives from library start-up to unload and
// serves every lookup; between uses it keeps the search text and the case
// mode, and the query is closed.

#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>

namespace romaneio::lookup {

class QueryModel;

// Style of a lookup: a plain list, or a list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Lists the rows of SQL and waits, modally, for the user's choice.
    //   ResultField      column whose value is returned, counted from 1 over
    //                    the query's columns (a hidden ROWID counts);
    //   DefaultField     column preselected for the search, counted the same way;
    //   DefaultOperator  predicate preselected, counted from 1: "Iniciado",
    //                    "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>";
    //   Style            pgWordSearch shows the search panel;
    //   OrderField       column of an initial ascending sort; empty for none.
    // Returns null on cancel, on close, on an empty list and for a NULL value.
    // Raises the database error when SQL is rejected (the dialog is then not
    // shown), and std::out_of_range after a confirmation when ResultField is
    // beyond the columns.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField);

    // The predicate text for a predicate name and a search value.
    QString Predicado(const QString &operador, const QString &valor) const;

    // 1 while the search panel is in use, 0 otherwise.
    int Tag() const;

    // The grid's model (the rows of the current use).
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

// The single instance. Created at library start-up and freed at unload.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

} // namespace romaneio::lookup
