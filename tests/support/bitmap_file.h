#pragma once
// BMP files written and read by their headers, for the layers tested with Qt
// Core alone (no image decoder on their link line).

#include <QByteArray>
#include <QSize>
#include <QtEndian>

namespace romaneio::test {

// A 24-bit bitmap of one colour, bottom-up as BMP files are.
inline QByteArray bmpFile(int width, int height, quint8 red, quint8 green, quint8 blue)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const quint32 pixels = quint32(rowBytes * height);
    QByteArray b(54, '\0');
    const auto u32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    const auto u16 = [&b](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    u32(2, 54 + pixels);   // file size
    u32(10, 54);           // where the pixels start
    u32(14, 40);           // BITMAPINFOHEADER
    u32(18, quint32(width));
    u32(22, quint32(height));
    u16(26, 1);            // planes
    u16(28, 24);           // bits per pixel
    u32(34, pixels);
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
        row[x * 3] = char(blue);
        row[x * 3 + 1] = char(green);
        row[x * 3 + 2] = char(red);
    }
    for (int y = 0; y < height; ++y)
        b += row;
    return b;
}

// The size a bitmap's info header gives; an empty size for anything else.
inline QSize bmpSize(const QByteArray &b)
{
    if (b.size() < 26 || !b.startsWith("BM"))
        return {};
    if (qFromLittleEndian<quint32>(b.constData() + 14) == 12)
        return {qFromLittleEndian<quint16>(b.constData() + 18), qFromLittleEndian<quint16>(b.constData() + 20)};
    return {qFromLittleEndian<qint32>(b.constData() + 18), std::abs(qFromLittleEndian<qint32>(b.constData() + 22))};
}

} // namespace romaneio::test
