// The settings file's reader. Any bytes: it answers (no crash), the same
// twice; an answer without error has its values on one line each, and a
// value the writer can write (iniValue: no line break) reads back the same.

#include "fuzz_target.h"

#include <romaneio/common/ini_file.h>

#include <QByteArray>
#include <QString>

using namespace romaneio::common;
using romaneio::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const IniReaders readers{{{QStringLiteral("connection"), {QStringLiteral("password"), QStringLiteral("server_name")}}},
                             {QStringLiteral("host")}};
    const IniFile first = parseIni(text, QStringLiteral("fuzz.conf"), readers);
    const IniFile second = parseIni(text, QStringLiteral("fuzz.conf"), readers);
    require(first.error == second.error && first.entries.size() == second.entries.size(),
            "the same bytes read twice differ");
    if (!first.error.isEmpty())
        return 0;
    for (const IniEntry &e : first.entries) {
        require(!e.value.contains(QLatin1Char('\n')), "a value holds a line break");
        require(e.line >= 1, "an entry without its line");
        // A carriage return inside a line is part of its value to the
        // reader; the writer refuses to write one (it would end the line for
        // other readers of the file), so such a value has no round trip.
        if (e.value.contains(QLatin1Char('\r')))
            continue;
        const QByteArray written = ("[s]\nk=" + iniValue(e.value) + "\n").toUtf8();
        const IniFile back = parseIni(written, QStringLiteral("back.conf"), IniReaders{{{QStringLiteral("s"), {QStringLiteral("k")}}}, {}});
        require(back.error.isEmpty(), "a value written by the writer cannot be read", qPrintable(back.error));
        require(back.value(QStringLiteral("s"), QStringLiteral("k")) == e.value,
                "a value written by the writer reads otherwise");
    }
    return 0;
}
