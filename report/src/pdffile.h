#pragma once
// A PDF written whole or not at all. QPdfWriter draws into a temporary file
// beside the target; every write is checked; finish() appends what QPdfWriter
// cannot write itself (the author, the creation date with its time zone, the
// bookmarks) as an incremental update and only then renames the file over
// the target. Dropping a PdfFile without finish() (an error, a cancelled run)
// removes the temporary file and leaves a previous target untouched.

#include "romaneio/report/outline.h"

#include <QDateTime>
#include <QIODevice>
#include <QSaveFile>
#include <memory>

namespace romaneio::report {

struct PdfInfo
{
    QString title;
    QString author;
    QString creator;
    QDateTime created;
};

class PdfFile
{
public:
    explicit PdfFile(const QString &target);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    // Throws ReportError when the temporary file cannot be created.
    void open();
    // What QPdfWriter writes into.
    QIODevice *device();
    // Call right before the painter ends: what the writer writes from then on
    // (its page tree, cross-reference table and trailer) is kept to be read.
    void markTail();
    // Appends the update and renames the file over the target. Throws
    // ReportError on any write error (a full disk) or when the writer's
    // output cannot be read back; the target is then left as it was.
    void finish(const PdfInfo &info, const Outline &outline);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::report
