// Generating and writing the demo plant: by default 30 days of 20,000 boxes
// (600,000 boxes and more), the size the report benchmarks run on. Prints
// the time of each step, the folder's size and the time of a first open.
//
//   bench_demo_data [boxes per day] [days]

#include "romaneio/server/demo_data.h"
#include "romaneio/server/embedded_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace romaneio;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    server::DemoOptions options;
    options.boxesPerDay = argc > 1 ? std::atoi(argv[1]) : 20000;
    options.days = argc > 2 ? std::atoi(argv[2]) : 30;
    options.firstDay = QDate(2026, 1, 5);

    QElapsedTimer timer;
    timer.start();
    const server::Plant plant = server::generatePlant(options);
    const qint64 generateMs = timer.elapsed();

    QTemporaryDir scratch;
    const QString dir = QDir(scratch.path()).filePath(QStringLiteral("demo"));
    // Throwaway credentials of a database that lives only for this run.
    const server::Credentials credentials{QStringLiteral("bench"), QStringLiteral("bench"), QStringLiteral("bench")};
    timer.restart();
    try {
        server::createDatabase(dir, plant, credentials);
    } catch (const server::ServerError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const qint64 writeMs = timer.elapsed();

    qint64 bytes = 0;
    for (QDirIterator it(dir, QDir::Files); it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    timer.restart();
    server::Connection connection = server::connect(dir, {credentials.user, credentials.password});
    server::setRole(connection.get(), QStringLiteral("VELOR_USER"), credentials.rolePassword);
    const qint64 openMs = timer.elapsed();

    const double boxes = double(plant.boxes.size());
    std::printf("boxes:          %lld (%d days x %d per day, plus the edge cases)\n",
                static_cast<long long>(plant.boxes.size()), options.days, options.boxesPerDay);
    std::printf("generate:       %lld ms\n", static_cast<long long>(generateMs));
    std::printf("write:          %lld ms (%.0f boxes/s)\n", static_cast<long long>(writeMs),
                writeMs > 0 ? boxes * 1000.0 / double(writeMs) : 0.0);
    std::printf("folder size:    %.1f MB\n", double(bytes) / (1024.0 * 1024.0));
    std::printf("open and login: %lld ms\n", static_cast<long long>(openMs));
    return 0;
}
