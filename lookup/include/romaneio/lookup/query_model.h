#pragma once
// A table model over a query of the data layer. The query's cursor only moves
// forward, so the model keeps the rows it has read and reads more only when a
// view asks for them (canFetchMore/fetchMore): a lookup over a large table
// opens at once and reads just the rows shown.
//
// The model does not own the query. open() and clear() are the only ways it
// changes state; any other change of the query's text must be followed by one
// of them.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace romaneio::data {
class Query;
}

namespace romaneio::lookup {

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryModel(data::Query &query, QObject *parent = nullptr);
    ~QueryModel() override;

    data::Query &query() const;

    // Closes and opens the query, then shows its first rows. When opening
    // fails the model is left empty (no rows, no columns) and the error is
    // raised again.
    void open();
    // Closes the query and empties the model.
    void clear();

    // Column names as the query reports them.
    QStringList fieldNames() const;
    // A column's title as the grid shows it: its name in the translation
    // context "romaneio::lookup::Coluna" (a caller lists the titles of its
    // statements there), else the name itself.
    static QString tituloColuna(const QString &nome);
    // The value of a read row as a variant; null for SQL NULL.
    QVariant value(int row, int column) const;
    // Rows read so far.
    int fetchedRows() const;
    // True once the query has no more rows to read.
    bool allFetched() const;
    // Reads rows until at least n are held or the rows run out.
    void fetchAtLeast(int n);

    // The row the grid's indicator marks (-1 for none).
    void setLinhaAtual(int row);

    // Rows read per fetchMore.
    static constexpr int LoteLeitura = 256;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

signals:
    // After every successful open.
    void opened();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The text a grid shows for a value: dates as dd/MM/yyyy (with the time when
// it is not midnight), numbers with the locale's decimal separator.
QString textoCelula(const QVariant &valor);

} // namespace romaneio::lookup
