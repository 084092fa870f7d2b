/*
 * Feeds a Qt table view from a database query, reading the rows in batches as the view asks for
 * them. Opening runs the query again and loads the first batch. Each later batch continues from
 * the query's own cursor, so nothing else may move that cursor while rows are still being read.
 * Values already read are kept in memory and served from there, and the cell text is formatted
 * only when a view asks for it. A failed opening leaves the model empty and passes the error on,
 * while a failed read keeps the rows and ends the reading.
 */
#include "romaneio/lookup/query_model.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <vector>

namespace romaneio::lookup {

struct QueryModel::Private
{
    // Not owned: the query belongs to the caller and must stay alive for as long as the model is
    // opened, read or cleared.
    data::Query *query = nullptr;
    QStringList nomes;
    std::vector<QVector<QVariant>> linhas;
    // True when there is nothing more to read, which includes the time before the first opening
    // and after a failure.
    bool fim = true;
    // Row that carries the indicator in the vertical header, or -1 for none.
    int atual = -1;
};

QueryModel::QueryModel(data::Query &query, QObject *parent)
    : QAbstractTableModel(parent), d(std::make_unique<Private>())
{
    d->query = &query;
}

QueryModel::~QueryModel() = default;

data::Query &QueryModel::query() const
{
    return *d->query;
}

void QueryModel::open()
{
    beginResetModel();
    d->nomes.clear();
    d->linhas.clear();
    d->fim = true;
    d->atual = -1;
    try {
        // Closing first makes a repeated search run again with the parameter values bound since
        // the last one.
        d->query->close();
        d->query->open();
        d->nomes = d->query->fieldNames();
        d->fim = d->query->eof();
    } catch (...) {
        d->nomes.clear();
        d->fim = true;
        // A second failure while closing is swallowed so that the rethrow below still carries the
        // error of the opening.
        try {
            d->query->close();
        } catch (...) {
        }
        // The reset has to be ended before the error leaves, or the attached views would stay in
        // the middle of it.
        endResetModel();
        throw;
    }
    endResetModel();
    // A view fetches on its own once it is shown; reading the first batch
    // here too makes the first row current at once, as a dataset is after
    // opening.
    if (canFetchMore())
        fetchMore();
    emit opened();
}

void QueryModel::clear()
{
    beginResetModel();
    d->query->close();
    d->nomes.clear();
    d->linhas.clear();
    d->fim = true;
    d->atual = -1;
    endResetModel();
}

QStringList QueryModel::fieldNames() const
{
    return d->nomes;
}

QVariant QueryModel::value(int row, int column) const
{
    // An index outside the rows read so far gives an invalid value, even if the query could still
    // deliver that row.
    if (row < 0 || row >= int(d->linhas.size()) || column < 0 || column >= d->nomes.size())
        return QVariant();
    return d->linhas[size_t(row)].at(column);
}

int QueryModel::fetchedRows() const
{
    return int(d->linhas.size());
}

bool QueryModel::allFetched() const
{
    return d->fim;
}

// Ends even when the query has fewer than n rows, since each fetch either adds rows or marks the
// end. Whole batches are read, so more than n rows may arrive.
void QueryModel::fetchAtLeast(int n)
{
    while (int(d->linhas.size()) < n && canFetchMore())
        fetchMore();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(d->linhas.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->nomes.size();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant v = value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return textoCelula(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        // Alignment follows the type of each cell's value, not a type declared for the column.
        const int t = v.userType();
        if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int
            || t == QMetaType::ULongLong || t == QMetaType::UInt)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QString QueryModel::tituloColuna(const QString &nome)
{
    const QByteArray chave = nome.toUtf8();
    // A name without a translation comes back unchanged and serves as its own title.
    return QCoreApplication::translate("romaneio::lookup::Coluna", chave.constData());
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < d->nomes.size() ? QVariant(tituloColuna(d->nomes.at(section))) : QVariant();
    return section == d->atual ? QVariant(QStringLiteral("\u25B6")) : QVariant(QString());
}

void QueryModel::setLinhaAtual(int row)
{
    if (row == d->atual)
        return;
    const int antes = d->atual;
    d->atual = row;
    // The old row may lie beyond the present rows and the new one may be -1, so each is checked
    // before its header is repainted.
    const int n = rowCount();
    if (antes >= 0 && antes < n)
        emit headerDataChanged(Qt::Vertical, antes, antes);
    if (row >= 0 && row < n)
        emit headerDataChanged(Qt::Vertical, row, row);
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !d->fim;
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || d->fim)
        return;
    std::vector<QVector<QVariant>> lote;
    lote.reserve(LoteLeitura);
    const int colunas = d->nomes.size();
    data::Query &q = *d->query;
    // Starts as true and is only corrected after a complete pass, so a failed read ends the
    // fetching instead of being tried, and reported, again and again.
    bool fim = true;
    // Views call this from their own event handling, so a failing read must
    // not unwind into Qt: it is reported, and the rows read so far stay.
    forms::runGuarded([&] {
        while (int(lote.size()) < LoteLeitura && !q.eof()) {
            QVector<QVariant> linha;
            linha.reserve(colunas);
            for (int c = 0; c < colunas; ++c)
                linha.append(q.field(c).asVariant());
            // Stored only once all its columns are read, so a failure halfway through a row leaves
            // no short row behind.
            lote.push_back(std::move(linha));
            q.next();
        }
        fim = q.eof();
    });
    // An empty batch must not reach beginInsertRows, whose last row would then come before the
    // first.
    if (lote.empty()) {
        d->fim = fim;
        return;
    }
    const int primeira = int(d->linhas.size());
    // The last index is inclusive: with 100 rows held and 30 in the batch, rows 100 to 129 are
    // announced.
    beginInsertRows(QModelIndex(), primeira, primeira + int(lote.size()) - 1);
    for (auto &linha : lote)
        d->linhas.push_back(std::move(linha));
    // Set before endInsertRows, because views react to that signal and may ask canFetchMore at
    // once.
    d->fim = fim;
    endInsertRows();
}

QString textoCelula(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    switch (valor.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        // Midnight counts as a date without a time: 5 March 2024 at 00:00 shows as 05/03/2024, at
        // 14:30 as 05/03/2024 14:30:00.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double: {
        QLocale local;
        local.setNumberOptions(local.numberOptions() | QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3 with the
        // locale's decimal sign.
        return local.toString(valor.toDouble(), 'g', 15);
    }
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return valor.toString();
    }
}

} // namespace romaneio::lookup
