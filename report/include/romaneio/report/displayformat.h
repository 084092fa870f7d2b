#pragma once
// Display formats of numbers and dates, in the engine's (and the layouts')
// notation:
//   "#,0.000;-#,0.000"  sections for positive;negative[;zero]
//   "#"  optional digit, "0" required digit, "," anywhere in the integer part
//   turns on thousands grouping, "." is the decimal point; quoted text and any
//   other character are copied as they stand.
// The separators are the given locale's (by default the process's QLocale()),
// read at each call. Rounding is half away from zero; a value that rounds to
// zero takes the positive (or zero) section, so no "-0,000" is printed.

#include <QLocale>
#include <QString>
#include <QVariant>

#include <array>

namespace romaneio::report {

// A display format read once and applied to many values: a column of a long
// report formats every row the same way, and reading the format is most of
// the work of formatting one number.
class DisplayFormat
{
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &format);

    const QString &text() const { return m_text; }

    QString number(double value, const QLocale &locale = QLocale()) const;
    // As formatValue below.
    QString value(const QVariant &value, const QLocale &locale = QLocale()) const;

    // One section of a numeric format: literal text around one digit pattern.
    struct Section
    {
        QString prefix;
        QString suffix;
        int minInt = 0;   // '0' before the point
        int minDec = 0;   // '0' after the point
        int maxDec = 0;   // '0' and '#' after the point
        bool grouping = false;
        bool hasDigits = false;
    };

private:
    QString m_text;
    // Positive, negative and zero; a missing or empty one is not used.
    std::array<Section, 3> m_sections;
    bool m_hasNegative = false;
    bool m_hasZero = false;
};

QString formatFloat(double value, const QString &format, const QLocale &locale = QLocale());

// Dates accept "dd/mm/yyyy hh:nn:ss"-style formats ("mm" after "h" or "hh" is
// minutes, "nn" always minutes). Without a format: numbers in general form
// without grouping, dates as "dd/MM/yyyy" plus " hh:mm:ss" when the time is
// not midnight, text as it stands, null as "".
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale = QLocale());

} // namespace romaneio::report
