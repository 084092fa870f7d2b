#pragma once
// TF_PesquisaGlobal: the classic lookup. The caller puts its own statement
// into Query; when WordSearch is true, that statement filters by a string
// parameter named WordSearch (typically a LIKE on an upper-cased column),
// which the dialog binds from the search box as "%text%", "text%" or "%text"
// by the chosen search mode. The search text is data, never SQL. A click on a
// column title sorts by it, ascending then descending (OrdenaPorColuna).
// A search never confirms by itself.
//
// One instance, F_PesquisaGlobal, lives from library start-up to unload and
// keeps ResultField, WordSearch, the statement and Results between uses.

#include "romaneio/data/query.h"

#include <QDialog>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace romaneio::lookup {

class QueryModel;

class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // The caller's statement, on Data_Base.
    data::Query Query{QStringLiteral("Data_Base")};
    // Column returned by Open, counted from 1.
    int ResultField = 1;
    // The search panel, and the WordSearch parameter, in use.
    bool WordSearch = true;
    // After a confirmed Open: every column of the confirmed row, in order.
    QVariantList Results;

    // Shows the dialog modally. On OK: the value of column ResultField of the
    // current row (Results filled); otherwise null (Results kept). The query
    // is closed afterwards. A statement without the WordSearch parameter while
    // WordSearch is true fails with the database layer's error.
    QVariant Open();
    // Results[index - 1]; null outside the list.
    QVariant GetResults(int index) const;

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

extern TF_PesquisaGlobal *F_PesquisaGlobal;

} // namespace romaneio::lookup
