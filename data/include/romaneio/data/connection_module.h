#pragma once
// The data part of the library's data module: the connection Database1
// (alias "Data_Base"), its after-connect steps and SetEmpresa. Only a connect
// of its own runs the after-connect steps; an adopted host handle already has
// its role, national-language settings and company.

#include "romaneio/data/database.h"
#include "romaneio/data/settings.h"

#include <QStringList>
#include <memory>

namespace romaneio::data {

// The session steps every connection of a plant needs before it reads
// anything, on the connection under `alias`: SET ROLE VELOR_USER with the
// role's password, then VELOR.SET_NLS_PARAMETERS. Each failure names its
// step in front of the server's text.
void enableApplicationSession(const QString &alias, const QString &rolePassword);

// The blocks of the after-connect steps, as they are sent: the national-
// language settings, and the current company (:empresa).
QString setNlsParametersSql();
QString setEmpresaSql();

class ConnectionModule
{
public:
    // Reads the deployment settings; a settings file that cannot be used
    // leaves the connection settings empty and its message in settingsError(),
    // so that start-up goes on and the first connect fails with that reason.
    ConnectionModule();
    explicit ConnectionModule(const ConnectionSettings &settings);
    ~ConnectionModule();
    ConnectionModule(const ConnectionModule &) = delete;
    ConnectionModule &operator=(const ConnectionModule &) = delete;

    Database &Database1();
    QString settingsError() const;

    // The parameter list Database1 starts with, in its order.
    static QStringList defaultParams(const ConnectionSettings &settings);

    // SET ROLE VELOR_USER, SET_NLS_PARAMETERS, then SET_EMPRESA with the
    // list's DEFAULT COMPANY (1 when missing or not a number).
    void Database1AfterConnect(Database &sender);
    // Makes `codigo` the current company of the database session.
    void SetEmpresa(double codigo);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::data
