#pragma once
// The statement trace: with ROMANEIO_SQL_TRACE=FILE, or sql_trace=FILE in the
// [connection] section of the settings, every statement a Query runs, on any
// connection of the process, appends one JSON object on one line to FILE:
//
//   time    when the execution started, UTC, ISO 8601 with milliseconds
//   sql     the statement as the library wrote it
//   sent    what went to the server, where it differs from sql: the
//           embedded server's rewrites (a block it runs statement by
//           statement: those statements, joined by ";\n"), or, for Oracle,
//           the text with "?" markers and no comments but hints and tags
//   params  [{name, type, value}] in the order the statement declares them
//   ms      time spent in the driver: opening, plus every fetch of a cursor
//   rows    rows a cursor stood on, rows a DML statement changed; else null
//   error   the error text of a failed execution, else null
//   prepared  true for a statement only prepared and described, never run
//           (romaneio-host --check); absent otherwise
//
// One record per execution: a BEGIN ... END; block is one record, and so is
// each run of a rewound cursor. A cursor's record is written when it passes
// its last row, fails or closes, so it may follow the records of statements
// run while it was open.
//
// Passwords never reach the file: the value of a parameter whose name holds
// PASSWORD, PWD or SENHA, and whatever follows IDENTIFIED BY, read "***" in
// sql, sent, params and error.
//
// The file is opened with O_APPEND and each record goes out in one write(),
// so readers see whole lines and a crash loses at most the record being
// written. A file that cannot be opened gives one warning and no trace; the
// statements run as ever.

#include "backend.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

namespace romaneio::data::detail {

// Points the trace at the file the environment or the settings name now (no
// trace when neither does). Runs as a connection opens or adopts a handle, so
// a connection made after the setting changed follows it.
void followTraceSetting();

// The backend's openCursor and execute, traced while the trace is on.
std::unique_ptr<Cursor> tracedOpen(Backend &backend, const QString &sql, const std::vector<const Param *> &params);
void tracedExecute(Backend &backend, const QString &sql, const std::vector<const Param *> &params);
// The backend's describe (a statement prepared, never run): its record
// carries "prepared": true and no rows.
void tracedDescribe(Backend &backend, const QString &sql, const std::vector<const Param *> &params);

// `sql` with what follows each IDENTIFIED BY written as ***; the passwords
// taken out (as written, and without their quotes) go to `secrets`.
QString maskPasswords(QStringView sql, QStringList *secrets = nullptr);

} // namespace romaneio::data::detail
