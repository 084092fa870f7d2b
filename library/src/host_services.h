#pragma once
// What a host needs besides the three entry points: its own connection to the
// embedded server, a demo database for a first run, the hand-off rows, the
// company of its session, and the headless report run.

#include <QString>
#include <QVariant>

struct RomaneioReportRequest;

namespace romaneio::data {
struct NativeHandle;
}

namespace romaneio::library {

void *connectEmbedded(const QString &dir, const QString &user, const QString &password);
void disconnectEmbedded(void *sqliteHandle);
// ODBC connections the host opens through the library; the library keeps
// their handles' owners until the host closes them. disconnectOdbc refuses a
// handle it did not open.
void *connectOdbc(const QString &connection, const QString &user, const QString &password);
void *connectEmbeddedOdbc(const QString &dir, const QString &driver, const QString &user, const QString &password);
void disconnectOdbc(void *odbcHandle);

// Fails when dir already holds a database.
void createDemoDatabase(const QString &dir, unsigned seed, int size, const QString &user, const QString &password,
                        const QString &rolePassword);

// One row of velor.velor_session: "*BDE*" + name, value (null for NULL), order.
void storeSessionParameter(const data::NativeHandle &handle, const QString &name, const QVariant &value, int order);
// A transaction on the host's connection: the hand-off rows stored inside
// it stay the host session's until it commits, after DBSync.
void beginTransaction(const data::NativeHandle &handle);
void endTransaction(const data::NativeHandle &handle, bool commit);
void setCompany(const data::NativeHandle &handle, double code);

// What a headless run writes: the layout as a PDF, or the rows of the
// layout's statement as a workbook; to request.outputPdf either way.
enum class ReportOutput { Pdf, Workbook };
void runReport(const RomaneioReportRequest &request, ReportOutput kind);

} // namespace romaneio::library
