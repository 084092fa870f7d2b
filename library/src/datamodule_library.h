#pragma once
// TDataModule_Library: what every screen of the library shares. The
// connection Database1 (alias Data_Base) with its after-connect steps, the
// main language dispatcher siLangDispatcher_Main and the localizer of the
// controls' built-in texts, cxLocalizer.

#include <QObject>
#include <QString>
#include <memory>

namespace romaneio::data {
class ConnectionModule;
class Database;
} // namespace romaneio::data

namespace romaneio::forms {
class LanguageDispatcher;
}

namespace romaneio::library {

class Localizer;

class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    // Runs DataModuleCreate. The connection stays closed.
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    data::Database &Database1();
    data::ConnectionModule &connectionModule();
    forms::LanguageDispatcher &siLangDispatcher_Main();
    Localizer &cxLocalizer();

    // The file the localizer reads: "traducaodevexpress.ini" beside the
    // executable of the host process.
    static QString localizerFilePath();

private:
    void DataModuleCreate();
    struct Private;
    std::unique_ptr<Private> d;
};

// The single instance; null outside start-up .. LibExit.
extern TDataModule_Library *DataModule_Library;

} // namespace romaneio::library
