/*
 * Opens a shared library and fills the function pointers of Plugin by name, so a constructed
 * object has all of them set. A library or symbol that cannot be found ends construction with
 * HostError. The host calls through the pointers and passes the returned status to check(), which
 * throws on failure. The destructor only closes the handle, so libExit has to be called before it.
 */
#include "plugin_loader.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace host {

namespace {

template <typename F>
void resolve(void *handle, const char *name, F &target)
{
    // dlsym knows no types: F comes from the member passed in, so each name must be paired with
    // its own member.
    void *symbol = dlsym(handle, name);
    if (!symbol)
        throw HostError(QStringLiteral("the plug-in lacks the entry point %1").arg(QLatin1String(name)));
    target = reinterpret_cast<F>(symbol);
}

} // namespace

Plugin::Plugin(const QString &path)
{
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw HostError(QStringLiteral("cannot load the plug-in %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    try {
        resolve(m_handle, "DBSync", dbSync);
        resolve(m_handle, "Ex_F_RomaneioProducaoLinha", openPackingList);
        resolve(m_handle, "LibExit", libExit);
        resolve(m_handle, "RomaneioLastError", lastError);
        resolve(m_handle, "RomaneioConnect", connect);
        resolve(m_handle, "RomaneioConnectOdbc", connectOdbc);
        resolve(m_handle, "RomaneioConnectEmbeddedOdbc", connectEmbeddedOdbc);
        resolve(m_handle, "RomaneioDisconnect", disconnect);
        resolve(m_handle, "RomaneioCreateDemoDatabase", createDemoDatabase);
        resolve(m_handle, "RomaneioStoreSessionParameter", storeSessionParameter);
        resolve(m_handle, "RomaneioBeginTransaction", beginTransaction);
        resolve(m_handle, "RomaneioEndTransaction", endTransaction);
        resolve(m_handle, "RomaneioSetCompany", setCompany);
        resolve(m_handle, "RomaneioCheckConnection", checkConnection);
        resolve(m_handle, "RomaneioRunEventLoop", runEventLoop);
        resolve(m_handle, "RomaneioRunReportPdf", runReportPdf);
        resolve(m_handle, "RomaneioRunReportWorkbook", runReportWorkbook);
    } catch (...) {
        // No destructor runs for a constructor that throws, so the handle is closed here.
        dlclose(m_handle);
        throw;
    }
}

Plugin::~Plugin()
{
    if (m_handle)
        dlclose(m_handle);
}

QString Plugin::defaultPath()
{
    // Follows the link to the real executable: /opt/app/bin/host gives
    // /opt/app/lib/libromaneio.so.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir binDir = QFileInfo(exe).absoluteDir();
    return QDir::cleanPath(binDir.absoluteFilePath(QStringLiteral("../lib/libromaneio.so")));
}

void Plugin::check(int status) const
{
    if (status == ROMANEIO_OK)
        return;
    // Copied at once, since the next library call may invalidate the text.
    QString message = QString::fromUtf8(lastError());
    if (message.isEmpty())
        message = QStringLiteral("the plug-in failed with status %1").arg(status);
    throw HostError(message);
}

} // namespace host
