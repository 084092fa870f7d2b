// The numeric edit. Any pasted text: reading the value never crashes and
// never gives NaN, and its sign is the text's leading minus. Any sequence of
// keys and selections from a value the field wrote itself: the text keeps
// the shape of a number (one decimal separator at most, at most Decimals
// digits after it, nothing but digits and minus signs besides).
//
// Input: the first byte sets Decimals (0 to 4); the bytes up to the first
// 0x00 are the pasted text; each byte after it is one key or selection.

#include "fuzz_target.h"

#include "romaneio/forms/tnumedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>

using romaneio::forms::TNumEdit;
using romaneio::fuzz::require;

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz_numedit";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return new QApplication(argc, argv);
    }();
    return *app;
}

int integerDigits(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(','))
            break;
        n += c.isDigit() ? 1 : 0;
    }
    return n;
}

void checkValue(const TNumEdit &edit)
{
    const QString t = edit.text();
    const double v = edit.value();
    require(!std::isnan(v), "the value is NaN", t.toUtf8().constData());
    // More integer digits than a double holds reads as infinity.
    require(std::isfinite(v) || integerDigits(t) > 308, "the value is infinite", t.toUtf8().constData());
    require(v >= 0 || t.startsWith(QLatin1Char('-')), "a negative value without a leading minus",
            t.toUtf8().constData());
    require(v <= 0 || !t.startsWith(QLatin1Char('-')), "a positive value behind a leading minus",
            t.toUtf8().constData());
}

void checkShape(const TNumEdit &edit)
{
    const QString t = edit.text();
    int separators = 0, decimals = 0;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A minus may stand after digits: with the text "-" (value 0) the
        // caret may go before it and digits be typed there ("12-" reads 12).
        if (c == QLatin1Char('-'))
            continue;
        if (c == QLatin1Char(','))
            ++separators;
        else if (c.isDigit())
            decimals += separators > 0 ? 1 : 0;
        else
            require(false, "a character that is no part of a number", t.toUtf8().constData());
    }
    require(separators <= 1, "more than one decimal separator", t.toUtf8().constData());
    require(decimals <= edit.decimals(), "more decimals than the field keeps", t.toUtf8().constData());
}

void press(TNumEdit &edit, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&edit, &event);
}

void act(TNumEdit &edit, uint8_t op)
{
    static const char typed[] = "0123456789,.-x ";
    const int n = int(sizeof typed) - 1;
    if (op < n) {
        const QChar c = QLatin1Char(typed[op]);
        press(edit, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.unicode()), QString(c));
        return;
    }
    switch (op % 9) {
    case 0: press(edit, Qt::Key_Backspace, QStringLiteral("\b")); break;
    case 1: press(edit, Qt::Key_Delete); break;
    case 2: press(edit, Qt::Key_Left); break;
    case 3: press(edit, Qt::Key_Right); break;
    case 4: press(edit, Qt::Key_Home); break;
    case 5: press(edit, Qt::Key_End); break;
    case 6: press(edit, Qt::Key_Left, QString(), Qt::ShiftModifier); break;
    case 7: press(edit, Qt::Key_Right, QString(), Qt::ShiftModifier); break;
    case 8: edit.selectAll(); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    if (size == 0)
        return 0;
    TNumEdit edit;
    edit.setDecimals(data[0] % 5);

    size_t i = 1;
    while (i < size && data[i] != 0)
        ++i;
    edit.setText(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(i - 1)));
    checkValue(edit);

    // Keys from a value the field wrote itself.
    edit.setValue(edit.value());
    if (!std::isfinite(edit.value()))
        edit.setValue(0);
    checkShape(edit);
    for (++i; i < size; ++i) {
        act(edit, data[i]);
        checkShape(edit);
        checkValue(edit);
    }
    return 0;
}
