#pragma once
// Running one statement on a raw connection and reading its first value, for
// tests of the server alone (the data layer is not involved).

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace romaneio::test {

struct Outcome
{
    bool ok = false;
    QVariant value;   // first column of the first row; invalid when NULL or no row
    QString error;    // the server's message when !ok
};

inline Outcome run(sqlite3 *db, const QString &sql, const QVariantList &binds = {})
{
    Outcome out;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        out.error = QString::fromUtf8(sqlite3_errmsg(db));
        return out;
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        if (v.isNull())
            sqlite3_bind_null(s, i + 1);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(s, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, i + 1, v.toLongLong());
        else {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(s, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: out.value = qlonglong(sqlite3_column_int64(s, 0)); break;
        case SQLITE_FLOAT: out.value = sqlite3_column_double(s, 0); break;
        case SQLITE_BLOB:
            out.value = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
            break;
        default:
            out.value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        }
        out.ok = true;
    } else if (rc == SQLITE_DONE) {
        out.ok = true;
    } else {
        out.error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(s);
    return out;
}

// The value as text, "<NULL>" for NULL; the error text prefixed "!" on failure.
inline QString text(sqlite3 *db, const QString &sql, const QVariantList &binds = {})
{
    const Outcome o = run(db, sql, binds);
    if (!o.ok)
        return QStringLiteral("!") + o.error;
    return o.value.isValid() ? o.value.toString() : QStringLiteral("<NULL>");
}

} // namespace romaneio::test
