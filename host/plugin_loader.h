#pragma once
// The plug-in as the host sees it: libromaneio.so opened with dlopen and its
// entry points looked up by name. Nothing of the library is linked in.

#include <romaneio/plugin.h>

#include <QString>
#include <stdexcept>

namespace host {

class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit HostError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class Plugin
{
public:
    // Loads the library at `path`; throws HostError when it cannot be loaded
    // or lacks an entry point.
    explicit Plugin(const QString &path);
    ~Plugin();
    Plugin(const Plugin &) = delete;
    Plugin &operator=(const Plugin &) = delete;

    // libromaneio.so in ../lib beside the folder of this executable.
    static QString defaultPath();

    // Throws HostError with the library's message when status is not OK.
    void check(int status) const;

    decltype(&DBSync) dbSync = nullptr;
    decltype(&Ex_F_RomaneioProducaoLinha) openPackingList = nullptr;
    decltype(&LibExit) libExit = nullptr;
    decltype(&RomaneioLastError) lastError = nullptr;
    decltype(&RomaneioConnect) connect = nullptr;
    decltype(&RomaneioConnectOdbc) connectOdbc = nullptr;
    decltype(&RomaneioConnectEmbeddedOdbc) connectEmbeddedOdbc = nullptr;
    decltype(&RomaneioDisconnect) disconnect = nullptr;
    decltype(&RomaneioCreateDemoDatabase) createDemoDatabase = nullptr;
    decltype(&RomaneioStoreSessionParameter) storeSessionParameter = nullptr;
    decltype(&RomaneioBeginTransaction) beginTransaction = nullptr;
    decltype(&RomaneioEndTransaction) endTransaction = nullptr;
    decltype(&RomaneioSetCompany) setCompany = nullptr;
    decltype(&RomaneioCheckConnection) checkConnection = nullptr;
    decltype(&RomaneioRunEventLoop) runEventLoop = nullptr;
    decltype(&RomaneioRunReportPdf) runReportPdf = nullptr;
    decltype(&RomaneioRunReportWorkbook) runReportWorkbook = nullptr;

private:
    void *m_handle = nullptr;
};

} // namespace host
