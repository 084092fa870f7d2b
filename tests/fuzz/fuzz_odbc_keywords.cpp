// The connection-string reader that the login check relies on. Any text:
// every keyword that unixODBC's driver manager would read from it is one
// this reader reads too (so no spelling gets a login or a data source past
// the check unseen), each keyword upper case and trimmed.
//
// The driver manager's rule, as the reference below follows it: ";" and
// blanks between attributes skipped; a keyword runs to "="; a value in
// braces only right after "=", "}}" inside standing for "}", the next
// attribute starting right after the closing brace; a plain value runs to
// ";". Text without "=" ends the parse.

#include "fuzz_target.h"

#include <romaneio/common/odbc_keywords.h>

#include <QSet>
#include <QString>

using romaneio::common::odbcAttributes;
using romaneio::fuzz::require;

namespace {

QSet<QString> driverManagerKeywords(const QString &s)
{
    QSet<QString> out;
    const int n = int(s.size());
    int i = 0;
    for (;;) {
        while (i < n && (s.at(i).isSpace() || s.at(i) == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const int eq = int(s.indexOf(QLatin1Char('='), i));
        if (eq < 0)
            break;
        out.insert(s.mid(i, eq - i).trimmed().toUpper());
        i = eq + 1;
        if (i < n && s.at(i) == QLatin1Char('{')) {
            ++i;
            while (i < n && (s.at(i) != QLatin1Char('}') || (i + 1 < n && s.at(i + 1) == QLatin1Char('}'))))
                i += s.at(i) == QLatin1Char('}') ? 2 : 1;
            if (i < n)
                ++i;
        } else {
            while (i < n && s.at(i) != QLatin1Char(';'))
                ++i;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QSet<QString> ours;
    for (const romaneio::common::OdbcAttribute &a : odbcAttributes(text)) {
        require(a.keyword == a.keyword.trimmed().toUpper(), "a keyword not upper case and trimmed");
        ours.insert(a.keyword);
    }
    for (const QString &keyword : driverManagerKeywords(text)) {
        // A keyword the driver manager reads across a ";" ("X;PWD") is one
        // this reader splits in two, and sees both halves of.
        // An empty one, or one that ends in ";" ("X;=..."), names nothing a
        // driver knows.
        const QStringList parts = keyword.split(QLatin1Char(';'));
        if (parts.last().trimmed().isEmpty())
            continue;
        require(ours.contains(keyword) || ours.contains(parts.last().trimmed()),
                "the driver manager reads a keyword this reader does not", qPrintable(keyword));
    }
    return 0;
}
