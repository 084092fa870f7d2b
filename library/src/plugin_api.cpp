// The C interface of the plug-in (romaneio/plugin.h). Every function catches
// at its edge: no C++ exception crosses into the host, which gets a status
// and reads the message with RomaneioLastError().

#include <romaneio/plugin.h>

#include "abi_call.h"
#include "connection_check.h"
#include "host_services.h"
#include "library.h"

#include <QVariant>

using romaneio::library::AbiError;
using romaneio::library::guardedCall;
using romaneio::library::Library;

namespace {

[[noreturn]] void badArgument(const char *message)
{
    throw AbiError(ROMANEIO_BAD_ARGUMENT, QString::fromUtf8(message));
}

// Turns the host's C struct into the data layer's handle, refusing a null struct, an unknown kind
// and an empty handle. It throws, so it must be called inside guardedCall. Only the pointer is
// copied; the connection stays the host's.
romaneio::data::NativeHandle nativeHandle(const RomaneioDbHandle *handle)
{
    if (!handle)
        badArgument("Nenhum handle de conexão foi informado.");
    if (handle->kind != ROMANEIO_DB_SQLITE && handle->kind != ROMANEIO_DB_ODBC)
        throw AbiError(ROMANEIO_BAD_ARGUMENT,
                       QStringLiteral("Tipo de handle de conexão desconhecido: %1.").arg(handle->kind));
    if (!handle->handle)
        badArgument("O handle de conexão está vazio.");
    romaneio::data::NativeHandle h;
    h.kind = handle->kind == ROMANEIO_DB_SQLITE ? romaneio::data::NativeHandle::Kind::Sqlite
                                                : romaneio::data::NativeHandle::Kind::Odbc;
    h.handle = handle->handle;
    return h;
}

// Null is an error that names the argument through `what`; an empty string passes. The result is a
// copy, so the host's buffer is not needed afterwards.
QString text(const char *s, const char *what)
{
    if (!s)
        throw AbiError(ROMANEIO_BAD_ARGUMENT, QStringLiteral("Argumento ausente: %1.").arg(QLatin1String(what)));
    return QString::fromUtf8(s);
}

// Fills *out with the handle `open` returns, of `kind`; *out stays empty when
// it fails.
template <typename Open>
int connectInto(RomaneioDbHandle *out, int kind, Open &&open) noexcept
{
    // `open` also reads the caller's text arguments, so a null one is thrown in here and becomes a
    // status like any failed connection.
    return guardedCall([&] {
        if (!out)
            badArgument("Nenhum destino para o handle de conexão.");
        out->kind = 0;
        out->handle = nullptr;
        // The kind is written only after `open` has returned. If it throws, the handle is still
        // null, and nativeHandle() refuses such a struct in later calls.
        out->handle = open();
        out->kind = kind;
    });
}

} // namespace

extern "C" {

// A refused handle throws before dbSync() runs, so the library's state does not change. After a
// successful call Database1 still holds the host's handle, so the host must keep that connection
// open while the library works with it.
ROMANEIO_API int DBSync(void *, const RomaneioDbHandle *handle, void *)
{
    return guardedCall([&] { Library::instance().dbSync(nativeHandle(handle)); });
}

// With modal nonzero the call returns once the form is closed, or once the clock warning shown in
// its place is dismissed. With 0 it returns as soon as the form is shown, and the form is kept
// until LibExit.
ROMANEIO_API int Ex_F_RomaneioProducaoLinha(void *, int modal)
{
    return guardedCall([&] { Library::instance().openPackingList(modal != 0); });
}

// Final for this load of the library: a second LibExit, or a DBSync after it, is refused as a bad
// state.
ROMANEIO_API int LibExit(void)
{
    return guardedCall([] { Library::instance().libExit(); });
}

// Returns the message itself and not a status, so it does not go through guardedCall.
ROMANEIO_API const char *RomaneioLastError(void)
{
    return romaneio::library::lastError();
}

// When several texts are null, the error names one of them; C++ does not fix which argument is
// evaluated first.
ROMANEIO_API int RomaneioConnect(const char *databaseDir, const char *user, const char *password,
                                 RomaneioDbHandle *out)
{
    return connectInto(out, ROMANEIO_DB_SQLITE, [&] {
        return romaneio::library::connectEmbedded(text(databaseDir, "databaseDir"), text(user, "user"),
                                                  text(password, "password"));
    });
}

ROMANEIO_API int RomaneioConnectOdbc(const char *connection, const char *user, const char *password,
                                     RomaneioDbHandle *out)
{
    return connectInto(out, ROMANEIO_DB_ODBC, [&] {
        return romaneio::library::connectOdbc(text(connection, "connection"), text(user, "user"),
                                              text(password, "password"));
    });
}

// Takes a directory like RomaneioConnect but yields an ODBC handle, so RomaneioDisconnect closes
// it on the ODBC path.
ROMANEIO_API int RomaneioConnectEmbeddedOdbc(const char *databaseDir, const char *driver, const char *user,
                                             const char *password, RomaneioDbHandle *out)
{
    return connectInto(out, ROMANEIO_DB_ODBC, [&] {
        return romaneio::library::connectEmbeddedOdbc(text(databaseDir, "databaseDir"), text(driver, "driver"),
                                                      text(user, "user"), text(password, "password"));
    });
}

ROMANEIO_API int RomaneioDisconnect(RomaneioDbHandle *handle)
{
    return guardedCall([&] {
        if (!handle)
            badArgument("Nenhum handle de conexão foi informado.");
        if (handle->kind != ROMANEIO_DB_SQLITE && handle->kind != ROMANEIO_DB_ODBC)
            badArgument("Só uma conexão aberta por RomaneioConnect ou RomaneioConnectOdbc pode ser fechada aqui.");
        // The kind picks the closing function, so it must be the one the connect call wrote. A
        // null handle of a known kind closes nothing and still succeeds.
        if (handle->handle && handle->kind == ROMANEIO_DB_ODBC)
            romaneio::library::disconnectOdbc(handle->handle);
        else if (handle->handle)
            romaneio::library::disconnectEmbedded(handle->handle);
        // Cleared only after the close has returned: if that throws, the host's struct keeps its
        // handle. Other copies of the struct are not cleared and must not be used again.
        handle->handle = nullptr;
        handle->kind = 0;
    });
}

ROMANEIO_API int RomaneioCreateDemoDatabase(const char *databaseDir, unsigned seed, int size, const char *user,
                                            const char *password, const char *rolePassword)
{
    return guardedCall([&] {
        romaneio::library::createDemoDatabase(text(databaseDir, "databaseDir"), seed, size, text(user, "user"),
                                              text(password, "password"), text(rolePassword, "rolePassword"));
    });
}

ROMANEIO_API int RomaneioStoreSessionParameter(const RomaneioDbHandle *handle, const char *name, const char *value,
                                               int order)
{
    return guardedCall([&] {
        // A null value is allowed, unlike a null name: it is passed on as a null QVariant,
        // distinct from the empty string.
        romaneio::library::storeSessionParameter(nativeHandle(handle), text(name, "name"),
                                                 value ? QVariant(QString::fromUtf8(value)) : QVariant(), order);
    });
}

ROMANEIO_API int RomaneioBeginTransaction(const RomaneioDbHandle *handle)
{
    return guardedCall([&] { romaneio::library::beginTransaction(nativeHandle(handle)); });
}

ROMANEIO_API int RomaneioEndTransaction(const RomaneioDbHandle *handle, int commit)
{
    return guardedCall([&] { romaneio::library::endTransaction(nativeHandle(handle), commit != 0); });
}

ROMANEIO_API int RomaneioSetCompany(const RomaneioDbHandle *handle, double code)
{
    return guardedCall([&] { romaneio::library::setCompany(nativeHandle(handle), code); });
}

// The status tells whether the check ran, not whether it passed: with three failed lines the call
// can still succeed, and the 3 arrives in *failures. That pointer may be null; the `line` callback
// may not.
ROMANEIO_API int RomaneioCheckConnection(const RomaneioDbHandle *handle,
                                         void (*line)(void *context, int ok, const char *what, const char *error),
                                         void *context, int *failures)
{
    return guardedCall([&] {
        if (!line)
            badArgument("Nenhuma função para as linhas da verificação foi informada.");
        // Zeroed first, so that a check that throws midway leaves no stale count; a 0 therefore
        // means something only together with a successful status.
        if (failures)
            *failures = 0;
        const int failed = romaneio::library::checkConnection(
            nativeHandle(handle), [&](bool ok, const QString &what, const QString &error) {
                // These buffers live for one callback, so the host must copy what it wants to
                // keep. `error` is null on a line that passed.
                const QByteArray whatText = what.toUtf8();
                const QByteArray errorText = error.toUtf8();
                line(context, ok ? 1 : 0, whatText.constData(), ok ? nullptr : errorText.constData());
            });
        if (failures)
            *failures = failed;
    });
}

// For a host that has no event loop of its own to serve modeless forms. Returns at once when none
// is visible.
ROMANEIO_API int RomaneioRunEventLoop(void)
{
    return guardedCall([] { Library::instance().runUntilFormsClosed(); });
}

ROMANEIO_API int RomaneioRunReportPdf(const RomaneioReportRequest *request)
{
    return guardedCall([&] {
        if (!request)
            badArgument("Nenhum pedido de relatório foi informado.");
        romaneio::library::runReport(*request, romaneio::library::ReportOutput::Pdf);
    });
}

ROMANEIO_API int RomaneioRunReportWorkbook(const RomaneioReportRequest *request, const char *outputXlsx)
{
    return guardedCall([&] {
        if (!request)
            badArgument("Nenhum pedido de relatório foi informado.");
        if (!outputXlsx || !*outputXlsx)
            badArgument("Informe o arquivo da planilha de saída.");
        // The report code takes its target from outputPdf, so the workbook's path goes in there.
        // The change is made on a copy, which leaves the host's request as it was.
        RomaneioReportRequest workbook = *request;
        workbook.outputPdf = outputXlsx;
        romaneio::library::runReport(workbook, romaneio::library::ReportOutput::Workbook);
    });
}

} // extern "C"
