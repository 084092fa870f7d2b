#pragma once
// A PDF file written page by page through cairo's PDF surface: each text run
// one text-show operation with its glyph advances, the fonts subset and
// embedded with a ToUnicode map (search and copy work), the outline as
// bookmarks, and the title, author, creator and creation date.
//
// Written whole or not at all: the pages go to a temporary file beside the
// target, every write is checked, and finish() renames it over the target.
// Dropping a device without finish() (an error, a cancelled run) removes the
// temporary file and leaves a previous target untouched.

#include "romaneio/report/outline.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <memory>

namespace romaneio::report {

class Canvas;

struct PdfInfo
{
    QString title;
    QString author;
    QString creator;
    QDateTime created;
};

class PdfDevice
{
public:
    // pageMm: the paper as it lies (width, height). Throws FileError when
    // the temporary file cannot be created.
    PdfDevice(const QString &target, QSizeF pageMm);
    ~PdfDevice();
    PdfDevice(const PdfDevice &) = delete;
    PdfDevice &operator=(const PdfDevice &) = delete;

    // Ends the page being drawn, if any, and starts the next. Throws
    // FileError once a write has failed (a full disk).
    Canvas &newPage();
    // Adds entries to the bookmarks, after any added before. An entry deeper
    // than the one before it hangs from the nearest shallower entry, also
    // one of an earlier call. The entries are taken, and each title let go
    // once cairo has its own copy.
    void addOutline(Outline entries);
    // Ends the last page, writes the document's description and outline and
    // renames the file over the target. Throws FileError on any write error;
    // the target is then left as it was.
    void finish(const PdfInfo &info);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::report
