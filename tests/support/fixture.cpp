/*
 * Builds one small test database per process and opens connections to it or to a private copy of
 * it. The first call to instance() generates the plant from fixed options, writes it to a
 * temporary folder and then adds the second user. Both connect() methods log in first and enable
 * the role afterwards, with the password the database was created with. A WritableCopy asks for
 * the shared fixture first, so the source files exist before they are copied.
 */
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace romaneio::test {

namespace {
const char kUser[] = "romaneio_teste";
const char kPassword[] = "senha-de-teste";
const char kRolePassword[] = "papel-de-teste";
const char kOtherUser[] = "consulta";
const char kOtherPassword[] = "outra-senha";
} // namespace

server::DemoOptions Fixture::options()
{
    server::DemoOptions o;
    o.seed = 20260302;
    o.firstDay = QDate(2026, 3, 2);
    o.days = 3;
    o.boxesPerDay = 10;
    o.companies = 3;
    o.boxesPerCase = 2;
    return o;
}

const Fixture &Fixture::instance()
{
    // Built on first use and only once, even when threads race for it. If the constructor throws,
    // the next call tries again.
    static const Fixture fixture;
    return fixture;
}

Fixture::Fixture()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    m_plant = server::generatePlant(options());
    m_folder = QDir(m_dir.path()).filePath(QStringLiteral("planta"));
    server::createDatabase(m_folder, m_plant,
                           {QString::fromLatin1(kUser), QString::fromLatin1(kPassword), QString::fromLatin1(kRolePassword)});
    server::setUser(m_folder, otherLogin(), {2});
}

server::Login Fixture::login() const
{
    return {QString::fromLatin1(kUser), QString::fromLatin1(kPassword)};
}

server::Login Fixture::otherLogin() const
{
    return {QString::fromLatin1(kOtherUser), QString::fromLatin1(kOtherPassword)};
}

QString Fixture::rolePassword() const
{
    return QString::fromLatin1(kRolePassword);
}

server::Connection Fixture::connect() const
{
    server::Connection c = server::connect(m_folder, login());
    server::setRole(c.get(), QStringLiteral("VELOR_USER"), rolePassword());
    return c;
}

server::Connection Fixture::connectWithoutRole() const
{
    return server::connect(m_folder, login());
}

WritableCopy::WritableCopy()
{
    const Fixture &f = Fixture::instance();
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test database");
    m_folder = QDir(m_dir.path()).filePath(QStringLiteral("planta"));
    // QFile::copy does not create missing folders, so the target must exist before the loop. The
    // loop takes plain files only; subfolders are not followed.
    QDir().mkpath(m_folder);
    const QDir source(f.folder());
    for (const QString &name : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(name), QDir(m_folder).filePath(name)))
            throw std::runtime_error("cannot copy the test database");
}

server::Connection WritableCopy::connect() const
{
    server::Connection c = server::connect(m_folder, Fixture::instance().login());
    server::setRole(c.get(), QStringLiteral("VELOR_USER"), Fixture::instance().rolePassword());
    return c;
}

} // namespace romaneio::test
