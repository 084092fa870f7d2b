/*
 * Owns the connection module, the language dispatcher and the localizer, and hands out references
 * that stay valid only as long as the module lives. Construction registers the dispatcher as the
 * main one and ends by loading the translation file that lies beside the host's executable.
 * Destruction takes the parts down in reverse order.
 */
#include "datamodule_library.h"

#include "localizer.h"

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/forms/language_dispatcher.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace romaneio::library {

TDataModule_Library *DataModule_Library = nullptr;

struct TDataModule_Library::Private
{
    std::unique_ptr<data::ConnectionModule> connection;
    std::unique_ptr<forms::LanguageDispatcher> dispatcher;
    std::unique_ptr<Localizer> localizer;
};

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    d->connection = std::make_unique<data::ConnectionModule>();
    d->dispatcher = std::make_unique<forms::LanguageDispatcher>();
    d->dispatcher->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    forms::LanguageDispatcher::setMain(d->dispatcher.get());
    d->localizer = std::make_unique<Localizer>();
    d->localizer->setObjectName(QStringLiteral("cxLocalizer"));
    // Has to come last, as it uses the localizer created just above.
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    d->localizer.reset();
    // Another dispatcher may have become the main one since; only this module's own registration
    // is withdrawn, before the object goes and would leave a dangling pointer.
    if (forms::LanguageDispatcher::main() == d->dispatcher.get())
        forms::LanguageDispatcher::setMain(nullptr);
    d->dispatcher.reset();
    d->connection.reset();
}

data::Database &TDataModule_Library::Database1()
{
    return d->connection->Database1();
}

data::ConnectionModule &TDataModule_Library::connectionModule()
{
    return *d->connection;
}

forms::LanguageDispatcher &TDataModule_Library::siLangDispatcher_Main()
{
    return *d->dispatcher;
}

Localizer &TDataModule_Library::cxLocalizer()
{
    return *d->localizer;
}

QString TDataModule_Library::localizerFilePath()
{
    // The host's executable, whichever program loaded the library.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The canonical path is empty when the link cannot be resolved; Qt's own application directory
    // then takes over.
    const QString dir = exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).absolutePath();
    return QDir(dir).absoluteFilePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = localizerFilePath();
    // The file is optional: without it the localizer stays as constructed and no message appears.
    if (!QFileInfo::exists(path))
        return;
    try {
        d->localizer->loadFromFile(path);
        // The file's second language, or its only one.
        d->localizer->setLanguageIndex(d->localizer->languages().size() > 1 ? 1 : 0);
        // Reached only after loading and language choice succeeded, since an exception from either
        // skips it.
        d->localizer->setActive(true);
    } catch (const std::exception &e) {
        // Start-up goes on with the built-in texts. No handler of the library
        // is installed yet, so the platform's plain message box shows it.
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), QString::fromUtf8(e.what()));
    }
}

} // namespace romaneio::library
