// Writes the plug-in tests' database: a small demo plant in DIR, and in
// DIR.login (mode 0600) the user, password and role password it was created
// with, fresh random ones each time, for the C test client to sign in with.
#include <romaneio/server/demo_data.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QString randomSecret()
{
    QString s;
    for (int i = 0; i < 20; ++i)
        s.append(QLatin1Char("abcdefghijkmnopqrstuvwxyz23456789"[QRandomGenerator::system()->bounded(33)]));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    try {
        romaneio::server::DemoOptions options;
        options.days = 3;
        options.boxesPerDay = 20;
        options.companies = 2;
        options.boxesPerCase = 1;
        const romaneio::server::Credentials login{QStringLiteral("plugin_test"), randomSecret(), randomSecret()};
        romaneio::server::WriteOptions write;
        write.force = true;
        romaneio::server::createDatabase(dir, romaneio::server::generatePlant(options), login, write);

        QFile file(dir + QStringLiteral(".login"));
        file.remove();
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.write((login.user + QLatin1Char('\n') + login.password + QLatin1Char('\n') + login.rolePassword
                    + QLatin1Char('\n'))
                       .toUtf8());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
