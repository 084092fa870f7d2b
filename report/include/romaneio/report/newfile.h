#pragma once
// The permissions of a file the user asks for (a PDF, a workbook): those any
// editor gives a new file, read and write for everyone less what the
// process's umask takes away. A file written under a temporary name
// (QSaveFile, mkstemp: 0600) takes them before it is renamed into place; a
// file that replaces another keeps the other's.

#include "romaneio/report/report_error.h"

#include <QFileDevice>

namespace romaneio::report {

QFileDevice::Permissions newFilePermissions();

// A file that could not be written: a problem of the disk or the folder, told
// to the user as such, never taken for a database error.
class FileError : public ReportError
{
public:
    using ReportError::ReportError;
};

// Why a file could not be written, in the user's words, from the system's
// error number; `fallback` when the number says nothing.
QString fileErrorReason(int error, const QString &fallback);

// Why a new file at `path` could not be created: fileErrorReason, but for a
// folder that is there and takes no new file (/proc, a mount that refuses
// them), which the system also answers with ENOENT.
QString createErrorReason(const QString &path, int error, const QString &fallback);

// "Não foi possível gravar o arquivo "PATH": REASON.", the path as the
// system writes it.
QString cannotWriteFile(const QString &path, const QString &reason);

// Throws FileError unless `path` names nothing yet or a regular file that
// the user may replace. A symbolic link is refused, never written through
// (it would replace whatever it points at, another user's file in a shared
// folder among them); so is anything but a regular file (a FIFO, a device, a
// folder) and a read-only file, each with its own reason. Every file the
// programs write is checked so before it is opened and again before its
// temporary file is renamed into place.
void checkReplaceable(const QString &path);

} // namespace romaneio::report
