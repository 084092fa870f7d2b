#pragma once
// Reads a workbook back through openpyxl (python3, read_workbook.py), so the
// tests check the file as another program sees it, not as the writer meant it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <stdexcept>

namespace romaneio::test {

// {"sheets": [...], "rows": {sheet: [[cell, ...], ...]}, "widths": {sheet: {col: w}}};
// a cell is null or {"t": "n"|"d"|"s", "v": ..., "serial": (dates)}.
inline QJsonObject readWorkbook(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral(ROMANEIO_PYTHON3), {QStringLiteral(ROMANEIO_WORKBOOK_READER), path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("read_workbook.py failed on " + path.toStdString() + ": "
                                 + p.readAllStandardError().toStdString());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonArray sheetRows(const QJsonObject &workbook, const QString &sheet)
{
    return workbook.value(QStringLiteral("rows")).toObject().value(sheet).toArray();
}

} // namespace romaneio::test
