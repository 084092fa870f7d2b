/*
 * Turns INI text into an ordered list of entries with line numbers, plus warnings and at most one
 * error, and writes single values back in the same syntax. readIni loads the bytes and hands them
 * to parseIni, which carries the current section from line to line and passes each value through
 * unquote. Lookups run over the finished entries. iniValue is the inverse of unquote, so a change
 * to the quoting rules in one needs the same change in the other.
 */
#include "romaneio/common/ini_file.h"

#include <QFile>
#include <QSet>

#include <stdexcept>

namespace romaneio::common {

namespace {

// The value after "key=", blanks already dropped. Sets `error` for a quote
// that is not closed or text after the closing quote.
QString unquote(const QString &raw, QString &error)
{
    if (!raw.startsWith(QLatin1Char('"')))
        return raw;
    QString out;
    for (int i = 1; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // Only these two pairs are escapes: "a\"b" gives a"b, while the backslash in "C:\dir"
        // stays. Testing them before the closing quote keeps an escaped quote from ending the
        // value.
        if (c == QLatin1Char('\\') && i + 1 < raw.size()
            && (raw.at(i + 1) == QLatin1Char('"') || raw.at(i + 1) == QLatin1Char('\\'))) {
            out += raw.at(++i);
        } else if (c == QLatin1Char('"')) {
            if (i + 1 != raw.size())
                error = QStringLiteral("has text after its closing quote");
            return out;
        } else {
            out += c;
        }
    }
    error = QStringLiteral("opens a quote it does not close");
    return QString();
}

} // namespace

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    // Repeated keys all stay in the list; searching from the end is what makes the last one count.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->section == section && e->key == key)
            return e->value;
    }
    return fallback;
}

int IniFile::line(const QString &section, const QString &key) const
{
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->section == section && e->key == key)
            return e->line;
    }
    return 0;
}

IniFile parseIni(const QByteArray &text, const QString &path, const IniReaders &readers)
{
    IniFile f;
    f.path = path;
    // Bytes that are no UTF-8 would all read as U+FFFD: "senha\xe7" and
    // "senha\xe3" would be one password. The line is named, never shown.
    const QList<QByteArray> rawLines = text.split('\n');
    // No multi-byte UTF-8 sequence contains the line feed byte, so i + 1 here is the same line
    // number as in the parsing loop below.
    for (int i = 0; i < rawLines.size(); ++i) {
        if (!rawLines.at(i).isValidUtf8()) {
            f.error = QStringLiteral("%1:%2: the line is not UTF-8 text; write the file in UTF-8").arg(path).arg(i + 1);
            return f;
        }
    }
    QString body = QString::fromUtf8(text);
    // trimmed() does not drop a byte order mark: left in, it would keep a first line
    // "[connection]" from starting with "[".
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    QString section;
    QHash<QString, int> seen;   // "section\nkey" -> line
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(i + 1);
        const bool known = readers.known.contains(section);
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed();
            if (!readers.known.contains(section) && !readers.foreign.contains(section))
                f.warnings << where + QStringLiteral("unknown section [%1]: its keys are not read").arg(section);
            continue;
        }
        const int eq = int(t.indexOf(QLatin1Char('=')));
        // The line's text is not repeated: it may be a mistyped password.
        if (eq <= 0 || t.left(eq).trimmed().isEmpty()) {
            if (known || section.isEmpty())
                f.warnings << where + QStringLiteral("not a section, a key=value or a comment: ignored");
            continue;
        }
        IniEntry e;
        e.section = section;
        e.key = t.left(eq).trimmed();
        e.line = i + 1;
        QString error;
        e.value = unquote(t.mid(eq + 1).trimmed(), error);
        if (!error.isEmpty()) {
            // Parsing stops at the first bad value. Entries before it stay in the result, so a
            // filled list does not mean the file was good.
            f.error = where + QStringLiteral("the value of %1 %2").arg(e.key, error);
            return f;
        }
        if (known) {
            if (!readers.known.value(section).contains(e.key))
                f.warnings << where + QStringLiteral("unknown key %1 in [%2]: ignored").arg(e.key, section);
            const QString id = section + QLatin1Char('\n') + e.key;
            if (const int first = seen.value(id))
                f.warnings << where
                                  + QStringLiteral("%1 in [%2] given again (first on line %3): this value counts")
                                        .arg(e.key, section)
                                        .arg(first);
            else
                seen.insert(id, e.line);
        } else if (section.isEmpty()) {
            f.warnings << where + QStringLiteral("%1 outside any section: ignored").arg(e.key);
        }
        // Entries of foreign and unknown sections are stored too, as are unknown keys; a warning
        // changes nothing in what value() finds.
        f.entries.push_back(e);
    }
    return f;
}

IniFile readIni(const QString &path, const IniReaders &readers)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        IniFile f;
        f.path = path;
        f.error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return f;
    }
    return parseIni(file.readAll(), path, readers);
}

QString iniValue(const QString &value)
{
    // A line feed would end the entry there, and parseIni would take the rest as a line of its
    // own, perhaps as another key.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw std::invalid_argument("a settings value holds no line break");
    // Blanks at either end, a leading quote or "@" (QSettings' own types), and
    // what QSettings splits or cuts at, go in quotes.
    bool quote = value != value.trimmed() || value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('@'));
    for (const QChar c : value) {
        if (QStringView(u",;\"\\#=").contains(c))
            quote = true;
    }
    if (!quote)
        return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace romaneio::common
