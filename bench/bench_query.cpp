// Reading every row of a 1,000,000-row table through Query, against a loop
// on SQLite's C API reading the same columns into the same Qt types. Prints
// both times and their ratio; the data layer aims at 1.3 or less.
//
//   bench_query [rows] [repetitions] [0: skip the date-time pass]

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/server/day_count.h"
#include "romaneio/server/demo_data.h"
#include "romaneio/server/embedded_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace romaneio;

namespace {

// The sums one loop gathers over the whole table. Adding up every value makes both loops really
// convert each column, and comparing the sums afterwards shows that they read the same data.
struct Totals
{
    qint64 ids = 0;
    double values = 0;
    qint64 textLength = 0;
    qint64 seconds = 0;
    bool operator==(const Totals &o) const
    {
        // Comparing doubles exactly works here: fill writes VALOR in multiples of 0.125, which
        // binary floating point holds and adds without rounding at these sizes.
        return ids == o.ids && values == o.values && textLength == o.textLength && seconds == o.seconds;
    }
};

// Both loops run this one text. rawLoop reads the columns by position, 0 to 3, so a change of
// their order has to be made there too; queryLoop goes by name.
const char kSelect[] = "SELECT ID, VALOR, NOME, DATA FROM VELOR.BENCH";

// Takes the three codes that mean success, so it serves exec and prepare (OK) as well as step (ROW
// or DONE). With any other code it prints the connection's last message and ends the process with
// status 1.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void fill(sqlite3 *db, int rows)
{
    check(sqlite3_exec(db, "CREATE TABLE VELOR.BENCH (ID NUMBER(10), VALOR NUMBER(12,3), NOME VARCHAR2(40), DATA DATE)",
                       nullptr, nullptr, nullptr), db);
    // One transaction around all the inserts; otherwise SQLite would commit each row by itself,
    // and filling a million rows would take far longer.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO VELOR.BENCH VALUES (?, ?, ?, ?)", -1, &ins, nullptr), db);
    const char *cuts[] = {"Alcatra", "Picanha", "Fraldinha", "Contrafilé", "Patinho", "Maminha"};
    const double first = server::toDayCount(QDateTime(QDate(2026, 3, 2), QTime(6, 0)));
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int64(ins, 1, i);
        // Runs from 0 to 9972 * 0.125 = 1246.5 and then starts over, so it fits the column's three
        // decimals.
        sqlite3_bind_double(ins, 2, (i % 9973) * 0.125);
        // SQLITE_STATIC spares a copy of each name: the literals outlive the statement.
        sqlite3_bind_text(ins, 3, cuts[i % 6], -1, SQLITE_STATIC);
        // One second later for each row, starting over after a day: row 0 is 06:00:00, row 64800
        // is midnight of the next day, and row 86400 is 06:00:00 again.
        sqlite3_bind_double(ins, 4, first + (i % 86400) / 86400.0);
        check(sqlite3_step(ins), db);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

Totals rawLoop(sqlite3 *db, bool withDate)
{
    Totals t;
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr), db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        t.ids += sqlite3_column_int64(st, 0);
        t.values += sqlite3_column_double(st, 1);
        const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)),
                                               sqlite3_column_bytes(st, 2));
        // Counts UTF-16 units, as queryLoop does, not the bytes SQLite stores.
        t.textLength += nome.size();
        if (withDate)
            t.seconds += server::fromDayCount(sqlite3_column_double(st, 3)).time().second();
    }
    sqlite3_finalize(st);
    return t;
}

// The same sums through the data layer. The query is given only the name "Bench", the one main
// gives the Database that adopts the connection.
Totals queryLoop(bool withDate)
{
    Totals t;
    data::Query q(QStringLiteral("Bench"));
    q.setSqlText(QString::fromLatin1(kSelect));
    q.open();
    // The fields are looked up once, before the loop, so that no row pays for a search by name;
    // each then reads whichever row the query stands on.
    const data::Field id = q.fieldByName(QStringLiteral("ID"));
    const data::Field valor = q.fieldByName(QStringLiteral("VALOR"));
    const data::Field nome = q.fieldByName(QStringLiteral("NOME"));
    const data::Field dataField = q.fieldByName(QStringLiteral("DATA"));
    while (!q.eof()) {
        t.ids += id.asInteger();
        t.values += valor.asFloat();
        t.textLength += nome.asString().size();
        if (withDate)
            t.seconds += dataField.asDateTime().time().second();
        q.next();
    }
    return t;
}

// Returns milliseconds. The time covers all of f, so preparing or opening the statement and
// closing it count as well as the rows.
template<typename F>
double timed(F &&f, Totals &out)
{
    QElapsedTimer timer;
    timer.start();
    out = f();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 7;
    const bool dates = argc > 3 ? std::atoi(argv[3]) != 0 : true;

    QTemporaryDir tmp;
    const QString folder = QDir(tmp.path()).filePath(QStringLiteral("bench"));
    // The smallest plant will do: only the VELOR schema is needed, to hold the BENCH table.
    server::DemoOptions options;
    options.days = 1;
    options.boxesPerDay = 1;
    options.companies = 2;
    options.boxesPerCase = 1;
    // A throw-away login for a throw-away folder, made up at run time.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    server::createDatabase(folder, server::generatePlant(options), {QStringLiteral("bench"), password, password});

    server::Connection conn = server::connect(folder, {QStringLiteral("bench"), password});
    server::setRole(conn.get(), QStringLiteral("VELOR_USER"), password);
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(conn.get(), rows);
    std::printf("bench_query: %d rows written in %.0f ms\n", rows, double(fillTimer.elapsed()));

    data::Database db(QStringLiteral("Bench"));
    // Query and the raw loop share this one SQLite connection, so neither has a page cache of its
    // own.
    db.adopt({data::NativeHandle::Kind::Sqlite, conn.get()});

    bool missed = false;
    for (const bool withDate : {false, true}) {
        if (withDate && !dates)
            break;
        std::vector<double> raw, query;
        Totals a, b;
        for (int r = 0; r < reps; ++r) {
            // Alternate which loop goes first, so neither always runs on a warm cache.
            if (r % 2 == 0) {
                raw.push_back(timed([&] { return rawLoop(conn.get(), withDate); }, a));
                query.push_back(timed([&] { return queryLoop(withDate); }, b));
            } else {
                query.push_back(timed([&] { return queryLoop(withDate); }, b));
                raw.push_back(timed([&] { return rawLoop(conn.get(), withDate); }, a));
            }
            // Checked after every pair of runs: times of loops that read different data could not
            // be compared.
            if (!(a == b)) {
                std::fprintf(stderr, "bench_query: the two loops read different values\n");
                return 1;
            }
        }
        std::sort(raw.begin(), raw.end());
        std::sort(query.begin(), query.end());
        // The middle run once sorted: index 3 of the default 7. With an even count it is the
        // slower of the two middle ones, such as index 2 of 4.
        const double rawMed = raw[raw.size() / 2], queryMed = query[query.size() / 2];
        const double ratio = queryMed / rawMed;
        std::printf("%s:\n  raw C API  min %8.1f ms  median %8.1f ms\n  Query      min %8.1f ms  median %8.1f ms\n"
                    "  ratio (median) %.3f   ratio (min) %.3f\n",
                    withDate ? "integer + real + text + DATE as QDateTime" : "integer + real + text",
                    raw.front(), rawMed, query.front(), queryMed, ratio, query.front() / raw.front());
        std::printf("target Query <= 1.3 x raw C API (%s), median: %.3f: %s\n", withDate ? "with dates" : "no dates",
                    ratio, ratio <= 1.3 ? "met" : "MISSED");
        // Stays set once either pass misses, so a good date-time pass cannot hide a miss in the
        // first.
        if (ratio > 1.3)
            missed = true;
    }
    if (dates && !qEnvironmentVariableIsSet("TZ"))
        std::printf("note: TZ is not set; the C library then reads /etc/localtime again for every local date-time,\n"
                    "      which dominates the date-time pass (run with TZ=:/etc/localtime to compare)\n");
    db.release();
    return missed ? 1 : 0;
}
