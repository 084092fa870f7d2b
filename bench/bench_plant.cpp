#include "bench_plant.h"

#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <cstdio>
#include <stdexcept>

namespace romaneio::bench {

// Part of the cached plant's name: raised whenever the generator or the
// schema changes, so that a plant written by an older build is not reused.
constexpr int kPlantRevision = 3;

QString cacheFolder(const PlantOptions &o)
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("romaneio-bench-plant-r%1-s%2-d%3-b%4-c%5")
                      .arg(kPlantRevision)
                      .arg(o.seed)
                      .arg(o.days)
                      .arg(o.boxesPerDay)
                      .arg(o.companies));
}

data::ConnectionSettings benchLogin(const PlantOptions &o, bool create)
{
    const QString cache = cacheFolder(o);
    const QString conf = QDir(cache).filePath(QStringLiteral("romaneio.conf"));
    if (create) {
        QFile::remove(conf);
        {
            QFile f(conf);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write " + conf.toStdString());
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QSettings s(conf, QSettings::IniFormat);
        s.beginGroup(QStringLiteral("connection"));
        s.setValue(QStringLiteral("server_name"), QDir(cache).filePath(QStringLiteral("velor")));
        s.setValue(QStringLiteral("user_name"), QStringLiteral("BENCH"));
        s.setValue(QStringLiteral("password"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        s.setValue(QStringLiteral("role_password"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        s.endGroup();
        s.sync();
    }
    // Only this file counts: no variable of the person running the bench.
    qputenv("ROMANEIO_CONFIG", conf.toLocal8Bit());
    for (const char *v : {"ROMANEIO_SERVER_NAME", "ROMANEIO_USER_NAME", "ROMANEIO_PASSWORD", "ROMANEIO_ROLE_PASSWORD"})
        qunsetenv(v);
    return data::readConnectionSettings();
}

data::ConnectionSettings preparePlant(const PlantOptions &o)
{
    const QString cache = cacheFolder(o);
    const QString dir = QDir(cache).filePath(QStringLiteral("velor"));
    if (server::isDatabaseFolder(dir) && QFile::exists(QDir(cache).filePath(QStringLiteral("romaneio.conf")))) {
        std::printf("plant: %s (cached)\n", qPrintable(dir));
        return benchLogin(o);
    }
    QDir().mkpath(cache);
    const data::ConnectionSettings login = benchLogin(o, true);
    server::DemoOptions d;
    d.seed = o.seed;
    d.days = o.days;
    d.boxesPerDay = o.boxesPerDay;
    d.companies = o.companies;
    d.firstDay = o.firstDay;
    QElapsedTimer t;
    t.start();
    const server::Plant plant = server::generatePlant(d);
    server::WriteOptions w;
    w.force = true;
    w.progress = [](qint64 done, qint64 total) {
        std::fprintf(stderr, "\rwriting the plant: %lld of %lld rows", static_cast<long long>(done),
                     static_cast<long long>(total));
        if (done >= total)
            std::fprintf(stderr, "\n");
    };
    server::createDatabase(dir, plant, {login.userName, login.password, login.rolePassword}, w);
    std::printf("plant: %s (%lld boxes written in %.1f s)\n", qPrintable(dir),
                static_cast<long long>(plant.boxes.size()), t.elapsed() / 1000.0);
    return login;
}

} // namespace romaneio::bench
