/*
 * Turns Oracle date and number masks into text and reads dates back from text. A date mask is
 * first cut into tokens, which formatDate walks to print a day count and parseDate walks to
 * consume input, so both directions accept the same masks. The tokens of recent masks sit in a
 * small cache shared by all callers under a lock. Number masks take a separate path:
 * isNumberFormat decides whether a mask is one, and formatNumber lays the rounded digits out under
 * it. Masks that cannot be read are reported through ok or error, not by exceptions.
 */
#include "oracle_format.h"
#include "oracle_numbers.h"

#include "romaneio/server/day_count.h"

#include <QVector>

#include <array>
#include <mutex>
#include <cmath>

namespace romaneio::server::detail {

namespace {

// HH reads as HH12, and AM and PM both read as AMPM: in a mask either one only marks the place, so
// "HH:MI AM" at 15:04 prints "03:04 PM".
enum class Tok { Literal, YYYY, YY, MM, DD, HH24, HH12, MI, SS, AMPM };

struct Token
{
    Tok kind;
    QString text; // for literals
};

// Longest names first so HH24 wins over HH and YYYY over YY.
const struct
{
    const char *name;
    Tok kind;
} kDateTokens[] = {
    {"YYYY", Tok::YYYY}, {"HH24", Tok::HH24}, {"HH12", Tok::HH12}, {"YY", Tok::YY},
    {"MM", Tok::MM},     {"DD", Tok::DD},     {"HH", Tok::HH12},   {"MI", Tok::MI},
    {"SS", Tok::SS},     {"AM", Tok::AMPM},   {"PM", Tok::AMPM},
};

// Gives nullopt for a mask it cannot read, which differs from the empty list an empty mask gives.
// "DD/MM/YYYY" becomes five tokens: DD, a literal slash, MM, a literal slash, YYYY.
std::optional<QVector<Token>> tokenize(const QString &format)
{
    QVector<Token> out;
    const QStringView text(format);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Quoted text is taken whole, so names such as DD inside it stay literal. A quote that
            // is never closed makes the whole mask unreadable.
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return std::nullopt;
            out.push_back({Tok::Literal, text.mid(i + 1, end - i - 1).toString()});
            i = end + 1;
            continue;
        }
        bool matched = false;
        for (const auto &t : kDateTokens) {
            const QLatin1String name(t.name);
            if (text.mid(i).startsWith(name, Qt::CaseInsensitive)) {
                out.push_back({t.kind, QString()});
                i += name.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // Only punctuation and blanks may stand unquoted. In "MON" the M starts neither MM nor MI,
        // so the mask is refused instead of printing the letters.
        if (c.isLetterOrNumber())
            return std::nullopt;
        out.push_back({Tok::Literal, QString(c)});
        ++i;
    }
    return out;
}

// A statement formats every row with the same one or two masks: keeping the
// last few read saves reading them again for each row. One cache for the
// process, under a lock: a thread-local one would give the server extension
// thread-local storage, which keeps a loaded module from being unloaded
// while its threads live and which the sanitizers misread in a module that
// is loaded at run time.
std::optional<QVector<Token>> tokenizeDate(const QString &format)
{
    struct Entry
    {
        QString format;
        std::optional<QVector<Token>> tokens;
    };
    static std::mutex lock;
    static std::array<Entry, 4> recent;
    static std::size_t next = 0;
    // Held for both the search and the refill, and still held while the returned copy is made, so
    // another thread cannot overwrite an entry that is being read.
    const std::lock_guard<std::mutex> guard(lock);
    // A slot not yet filled has a null format, which QString treats as equal to an empty one.
    // Without the isNull test an empty mask would match such a slot and be reported as unreadable.
    for (const Entry &e : recent)
        if (!e.format.isNull() && e.format == format)
            return e.tokens;
    // Slots are replaced in turn, the oldest filled first. Unreadable masks are kept too, as
    // nullopt, so their repeat use also skips tokenize.
    Entry &slot = recent[next++ % recent.size()];
    slot.format = format;
    slot.tokens = tokenize(format);
    return slot.tokens;
}

// The width is a minimum, not a limit: 7 at width 2 gives "07", while a longer number is written
// in full. Digits come out lowest first and are therefore copied back in reverse.
void appendPadded(QString &out, int v, int width)
{
    char digits[16];
    int n = 0;
    unsigned u = unsigned(v < 0 ? -v : v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0 && n < 16);
    if (v < 0)
        out += QLatin1Char('-');
    for (int k = n; k < width; ++k)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

} // namespace

QString formatDate(double dayCount, const QString &format, bool *ok)
{
    const auto tokens = tokenizeDate(format);
    *ok = bool(tokens);
    if (!tokens)
        return QString();
    const WallClock w = wallClockOf(dayCount);
    const QDate &d = w.date;
    const QTime &t = w.time;
    QString out;
    out.reserve(format.size() + 8);
    for (const Token &tok : *tokens) {
        switch (tok.kind) {
        case Tok::Literal: out += tok.text; break;
        case Tok::YYYY: appendPadded(out, d.year(), 4); break;
        case Tok::YY: appendPadded(out, d.year() % 100, 2); break;
        case Tok::MM: appendPadded(out, d.month(), 2); break;
        case Tok::DD: appendPadded(out, d.day(), 2); break;
        case Tok::HH24: appendPadded(out, t.hour(), 2); break;
        // Midnight and noon both print as 12, and 13 prints as 01.
        case Tok::HH12: appendPadded(out, t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2); break;
        case Tok::MI: appendPadded(out, t.minute(), 2); break;
        case Tok::SS: appendPadded(out, t.second(), 2); break;
        case Tok::AMPM: out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        }
    }
    return out;
}

// Writes to error only on failure. Parts are collected first and range-checked after the whole
// input is read, because the valid days depend on month and year, whatever order the mask puts
// them in.
std::optional<double> parseDate(const QString &text, const QString &format, QString *error)
{
    const auto tokens = tokenizeDate(format);
    if (!tokens) {
        *error = QStringLiteral("ORA-01821: date format not recognized");
        return std::nullopt;
    }
    // Oracle's defaults for the parts a format leaves out: the current year
    // and month, the first day, midnight.
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, hasAmPm = false, hour12 = false;
    const QString in = text;
    int pos = 0;
    // Skips blanks, then takes up to maxDigits digits. The limit lets "20240315" split under
    // YYYYMMDD, and fewer digits are accepted, so "5" is a valid DD. With no digit at all it
    // returns false and leaves the value alone.
    auto readNumber = [&](int maxDigits, int *value) {
        while (pos < in.size() && in.at(pos) == QLatin1Char(' '))
            ++pos;
        int start = pos;
        while (pos < in.size() && pos - start < maxDigits && in.at(pos).isDigit())
            ++pos;
        if (pos == start)
            return false;
        *value = in.mid(start, pos - start).toInt();
        return true;
    };
    for (const Token &tok : *tokens) {
        // "15/03" under DD/MM/YYYY stops here at the second slash and keeps the current year.
        if (pos >= in.size())
            break; // Oracle accepts input that stops before the format does
        bool okNum = true;
        switch (tok.kind) {
        case Tok::Literal:
            for (QChar fc : tok.text) {
                if (pos >= in.size())
                    break;
                const QChar ic = in.at(pos);
                // Oracle lets any punctuation stand for another.
                if (ic == fc || (!ic.isLetterOrNumber() && !fc.isLetterOrNumber()))
                    ++pos;
                else {
                    *error = QStringLiteral("ORA-01861: literal does not match format string");
                    return std::nullopt;
                }
            }
            break;
        case Tok::YYYY: okNum = readNumber(4, &year); break;
        case Tok::YY:
            // The two digits join the current century: in a year from 2000 to 2099, "24" gives
            // 2024 and "99" gives 2099.
            okNum = readNumber(2, &year);
            year += (today.year() / 100) * 100;
            break;
        case Tok::MM: okNum = readNumber(2, &month); break;
        case Tok::DD: okNum = readNumber(2, &day); break;
        case Tok::HH24: okNum = readNumber(2, &hour); break;
        case Tok::HH12:
            okNum = readNumber(2, &hour);
            // Set only when the token is reached. If the input ends earlier, the default hour 0
            // must not meet the 1 to 12 check below.
            hour12 = true;
            break;
        case Tok::MI: okNum = readNumber(2, &minute); break;
        case Tok::SS: okNum = readNumber(2, &second); break;
        case Tok::AMPM: {
            const QString m = in.mid(pos, 2).toUpper();
            if (m != QLatin1String("AM") && m != QLatin1String("PM")) {
                *error = QStringLiteral("ORA-01855: AM/A.M. or PM/P.M. required");
                return std::nullopt;
            }
            hasAmPm = true;
            pm = m == QLatin1String("PM");
            pos += 2;
            break;
        }
        }
        if (!okNum) {
            *error = QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected");
            return std::nullopt;
        }
    }
    // Trailing blanks are harmless, other leftovers are not: "15/03/2024" under DD/MM/YY reads 20
    // as the year and fails on the remaining "24".
    while (pos < in.size() && in.at(pos) == QLatin1Char(' '))
        ++pos;
    if (pos < in.size()) {
        *error = QStringLiteral("ORA-01830: date format picture ends before converting entire input string");
        return std::nullopt;
    }
    if (hour12) {
        if (hour < 1 || hour > 12) {
            *error = QStringLiteral("ORA-01849: hour must be between 1 and 12");
            return std::nullopt;
        }
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13. Without a marker the hour counts as
        // morning.
        hour = hour % 12 + ((hasAmPm && pm) ? 12 : 0);
    }
    if (month < 1 || month > 12) {
        *error = QStringLiteral("ORA-01843: not a valid month");
        return std::nullopt;
    }
    if (year < 1 || year > 9999) {
        *error = QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return std::nullopt;
    }
    // Month and year must have passed their checks by now, since daysInMonth needs a valid date.
    // 29 February is accepted in 2024 and refused in 2023.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth()) {
        *error = QStringLiteral("ORA-01847: day of month must be between 1 and last day of month");
        return std::nullopt;
    }
    if (hour > 23) {
        *error = QStringLiteral("ORA-01850: hour must be between 0 and 23");
        return std::nullopt;
    }
    if (minute > 59) {
        *error = QStringLiteral("ORA-01851: minutes must be between 0 and 59");
        return std::nullopt;
    }
    if (second > 59) {
        *error = QStringLiteral("ORA-01852: seconds must be between 0 and 59");
        return std::nullopt;
    }
    return toDayCount(QDate(year, month, day), QTime(hour, minute, second));
}

// fnToChar uses this to choose between formatNumber and formatDate.
bool isNumberFormat(const QString &format)
{
    QString f = format.toUpper();
    if (f.startsWith(QLatin1String("FM")))
        f.remove(0, 2);
    if (f.isEmpty())
        return false;
    bool digit = false;
    for (QChar c : f) {
        if (c == QLatin1Char('0') || c == QLatin1Char('9'))
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('D') && c != QLatin1Char('G'))
            return false;
    }
    // At least one 0 or 9 is required because D is also a number mask character: "DD" passes the
    // loop but must remain a date mask.
    return digit;
}

// Example: 1234.5 under "999G990D00", with ',' as decimal and '.' as group, prints "1.234,50"
// after three blanks, or without them under FM. A value too large for the mask still leaves ok
// true, as the '#' text is a valid result.
QString formatNumber(double value, const QString &format, QChar decimal, QChar group, bool *ok)
{
    *ok = isNumberFormat(format);
    if (!*ok)
        return QString();
    QString mask = format.toUpper();
    const bool fm = mask.startsWith(QLatin1String("FM"));
    if (fm)
        mask.remove(0, 2);
    // D and G print the session's characters, '.' and ',' themselves.
    const QChar pointChar = mask.contains(QLatin1Char('D')) ? decimal : QChar(QLatin1Char('.'));
    const QChar groupOut = mask.contains(QLatin1Char('G')) ? group : QChar(QLatin1Char(','));
    // The session characters are picked before this step, which erases the letters they depend on.
    // From here on the mask holds only 0, 9, '.' and ','.
    mask.replace(QLatin1Char('D'), QLatin1Char('.')).replace(QLatin1Char('G'), QLatin1Char(','));
    const int point = mask.indexOf(QLatin1Char('.'));
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1).remove(QLatin1Char(','));

    const bool negative = value < 0;
    // Rounding comes before the digits are counted, so 999.6 under "999" becomes 1000 and no
    // longer fits. The sign is left out here and added at the end.
    const QString digits = QString::number(roundDecimal(std::fabs(value), int(fracMask.size())), 'f', int(fracMask.size()));
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString intDigits = dot < 0 ? digits : digits.left(dot);
    const QString fracDigits = dot < 0 ? QString() : digits.mid(dot + 1);

    // Commas hold no digit, so they are not counted as places.
    int intSlots = 0;
    for (QChar c : intMask)
        if (c != QLatin1Char(','))
            ++intSlots;
    if (intDigits == QLatin1String("0") && !fracMask.isEmpty())
        intDigits.clear(); // ".50", unless a 0 in the mask asks for the zero
    if (intDigits.size() > intSlots)
        return QString(mask.size() + 1, QLatin1Char('#'));

    // Lay the integer digits right-aligned under the mask; leading positions
    // left of the first '0' of the mask stay blank.
    const int firstZero = [&] {
        int slot = 0;
        for (QChar c : intMask) {
            if (c == QLatin1Char(','))
                continue;
            if (c == QLatin1Char('0'))
                return slot;
            ++slot;
        }
        return intSlots;
    }();
    QString body;
    int slot = 0;
    bool started = false;
    for (QChar c : intMask) {
        if (c == QLatin1Char(',')) {
            // A separator left of the first digit turns blank, so 12 under "9,999" shows no stray
            // comma.
            body += started ? groupOut : QChar(QLatin1Char(' '));
            continue;
        }
        // Negative while the slot lies left of the number's first digit. With 6 slots and 4
        // digits, slots 0 and 1 give -2 and -1, and slot 2 takes the first digit.
        const int digitIndex = slot - (intSlots - int(intDigits.size()));
        QChar out = QLatin1Char(' ');
        if (digitIndex >= 0) {
            out = intDigits.at(digitIndex);
            started = true;
        } else if (slot >= firstZero) {
            out = QLatin1Char('0');
            started = true;
        }
        body += out;
        ++slot;
    }
    // A value of zero under an all-9 mask still shows one digit.
    if (!started && fracMask.isEmpty() && !body.isEmpty())
        body[body.size() - 1] = QLatin1Char('0');
    if (!fracMask.isEmpty())
        body += pointChar + fracDigits;

    // The sign goes directly before the first printed character, not at the left edge: -12 under
    // "9999" gives two blanks and then "-12". A blank takes its place for other values, so without
    // FM the width is the same for both signs.
    int lead = 0;
    while (lead < body.size() && body.at(lead) == QLatin1Char(' '))
        ++lead;
    QString result = body.left(lead) + (negative ? QLatin1Char('-') : QLatin1Char(' ')) + body.mid(lead);
    return fm ? result.trimmed() : result;
}

} // namespace romaneio::server::detail
