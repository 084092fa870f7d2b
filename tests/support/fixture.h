#pragma once
// The test plant: a small database folder built once per test binary by the
// demo generator (fixed seed, a few days, a handful of boxes of every case),
// with plain test credentials. Tests read the same Plant structs to compute
// the figures they expect.
//
// The cached folder is shared by every test of the binary: open it, read it,
// set session state, but write nothing to it. A test that writes takes a
// WritableCopy.

#include "romaneio/server/demo_data.h"
#include "romaneio/server/embedded_server.h"

#include <QTemporaryDir>

namespace romaneio::test {

class Fixture
{
public:
    static const Fixture &instance();

    static server::DemoOptions options();

    QString folder() const { return m_folder; }
    const server::Plant &plant() const { return m_plant; }

    // The user who sees every company but the last one.
    server::Login login() const;
    // A second user who sees company 2 only.
    server::Login otherLogin() const;
    QString rolePassword() const;

    // A connection to the shared folder as login(), with the application
    // role enabled as the library's after-connect step does.
    server::Connection connect() const;
    // The same before the role step: the schemas are out of its reach.
    server::Connection connectWithoutRole() const;

private:
    Fixture();
    QTemporaryDir m_dir;
    QString m_folder;
    server::Plant m_plant;
};

// A private copy of the fixture's folder, removed with the object.
class WritableCopy
{
public:
    WritableCopy();
    QString folder() const { return m_folder; }
    server::Connection connect() const;

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace romaneio::test
