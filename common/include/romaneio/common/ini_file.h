#pragma once
// The settings file's INI, read as the user wrote it. QSettings would split a
// value at "," into a list and end it at ";", so a password or a connection
// string holding them would come back changed; this reader does neither:
//
//   [section]             a section; keys before the first one belong to none
//   key=value             the value is everything after the first "=", blanks
//                         around it dropped
//   key="value"           in double quotes the value is taken exactly, blanks
//                         included; inside, \" is a quote and \\ a backslash
//                         (any other backslash stays as written)
//   ; text  or  # text    a comment, only as a whole line
//
// A value holds no line break. iniValue() writes a value in the same form,
// quoted when it must be (and when QSettings, which earlier versions read the
// file with, would have changed it), so a plain value reads the same in both.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace romaneio::common {

struct IniEntry
{
    QString section;
    QString key;
    QString value;
    int line = 0;   // from 1
};

struct IniFile
{
    QString path;
    std::vector<IniEntry> entries;   // in the file's order
    // "PATH:LINE: ..." for what a reader would otherwise pass over in
    // silence: a key given twice (the last one counts), a key its section's
    // reader does not know, a line that is no section, key or comment, an
    // unknown section.
    QStringList warnings;
    // "PATH:LINE: ..." for a value that cannot be read: a quote not closed,
    // text after the closing quote. Empty when the file is good.
    QString error;

    // The last value given for section/key, or `fallback`.
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    // Where that value was given; 0 when it was not.
    int line(const QString &section, const QString &key) const;
};

// What each section's reader knows: the keys it reads. Sections in `known`
// get warnings for unknown and repeated keys; sections in `foreign` belong
// to another reader of the same file and are passed over; any other section
// is warned about once.
struct IniReaders
{
    QHash<QString, QStringList> known;
    QStringList foreign;
};

// Parses `text`, read from `path` (which the warnings name).
IniFile parseIni(const QByteArray &text, const QString &path, const IniReaders &readers);

// Reads the file at `path`; IniFile::error says why when it cannot.
IniFile readIni(const QString &path, const IniReaders &readers);

// `value` as it goes after "key=": as it is when that reads back unchanged
// here and in QSettings, else in quotes.
QString iniValue(const QString &value);

} // namespace romaneio::common
