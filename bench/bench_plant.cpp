#include "bench_plant.h"

#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <cstdio>
#include <stdexcept>

namespace romaneio::bench {

// Part of the cached plant's name: raised whenever the generator or the
// schema changes, so that a plant written by an older build is not reused.
constexpr int kPlantRevision = 6;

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

namespace {

QString configIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("romaneio.conf"));
}

// A plant folder is whole once both its database and its login are there:
// nothing else ever stands under the cached name (see preparePlant).
bool isWholePlant(const QString &folder)
{
    return server::isDatabaseFolder(QDir(folder).filePath(QStringLiteral("velor")))
           && QFile::exists(configIn(folder));
}

// A new throwaway login for the plant that will stand at `finalFolder`,
// written into `folder` (which becomes it).
void writeLogin(const QString &folder, const QString &finalFolder)
{
    const QString conf = configIn(folder);
    {
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + conf.toStdString());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSettings s(conf, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("connection"));
    s.setValue(QStringLiteral("server_name"), QDir(finalFolder).filePath(QStringLiteral("velor")));
    s.setValue(QStringLiteral("user_name"), QStringLiteral("BENCH"));
    s.setValue(QStringLiteral("password"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    s.setValue(QStringLiteral("role_password"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    s.endGroup();
    s.sync();
}

} // namespace

data::ConnectionSettings benchLogin(const PlantOptions &o)
{
    const QString conf = configIn(cacheFolder(o));
    // Only this file counts: no variable of the person running the bench.
    qputenv("ROMANEIO_CONFIG", conf.toLocal8Bit());
    for (const char *v : {"ROMANEIO_SERVER_NAME", "ROMANEIO_USER_NAME", "ROMANEIO_PASSWORD", "ROMANEIO_ROLE_PASSWORD"})
        qunsetenv(v);
    return data::readConnectionSettings();
}

data::ConnectionSettings preparePlant(const PlantOptions &o)
{
    const QString cache = cacheFolder(o);
    if (isWholePlant(cache)) {
        std::printf("plant: %s (cached)\n", qPrintable(cache));
        return benchLogin(o);
    }
    // Written under a name of this run's own and renamed into place whole: a
    // second run never opens a plant half written, nor writes into one that
    // another run is reading.
    const QString building =
        cache + QStringLiteral(".building-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    struct Leftover
    {
        QString folder;
        ~Leftover()
        {
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        }
    } leftover{building};
    if (!QDir().mkpath(building))
        throw std::runtime_error("cannot create " + building.toStdString());
    writeLogin(building, cache);
    QSettings conf(configIn(building), QSettings::IniFormat);
    const server::Credentials credentials{conf.value(QStringLiteral("connection/user_name")).toString(),
                                          conf.value(QStringLiteral("connection/password")).toString(),
                                          conf.value(QStringLiteral("connection/role_password")).toString()};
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
    server::createDatabase(QDir(building).filePath(QStringLiteral("velor")), plant, credentials, w);
    // A folder left under the cached name by a build before this scheme
    // (never whole, or it would have been used) goes first.
    if (QFileInfo::exists(cache) && !isWholePlant(cache))
        QDir(cache).removeRecursively();
    if (QDir().rename(building, cache)) {
        leftover.folder.clear();
        std::printf("plant: %s (%lld boxes written in %.1f s)\n", qPrintable(cache),
                    static_cast<long long>(plant.boxes.size()), t.elapsed() / 1000.0);
    } else if (isWholePlant(cache)) {
        std::printf("plant: %s (written by another run meanwhile; this run's copy discarded)\n", qPrintable(cache));
    } else {
        throw std::runtime_error("cannot move the plant into place at " + cache.toStdString());
    }
    return benchLogin(o);
}

} // namespace romaneio::bench
