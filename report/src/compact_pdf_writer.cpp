#include "compact_pdf_writer.h"

#include <QList>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace romaneio::report {

namespace {

// Objects per object stream: enough that the shared words of a page's
// dictionaries compress together, few enough that a reader finds one object
// without inflating much beside it.
constexpr int kObjectsPerStream = 100;

// How much of a stream's data stays back in case its end marker is split
// between two writes.
constexpr qsizetype kEndMarkerTail = 32;

// The longest object header ("N G obj") read, blanks included: a longer one
// is refused, whether it came in one write or in many.
constexpr qsizetype kLongestHeader = 64;

// How far an object's number may pass the highest seen so far, and the
// trailer's /Size the objects written: cairo numbers its objects one after
// another, and a number far beyond them would have the table of places
// grow with it.
constexpr int kNumberSlack = 65536;

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return std::strchr("()<>[]{}/%", c) != nullptr;
}

bool isRegular(char c)
{
    return !isWhite(c) && !isDelimiter(c);
}

QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), 6)
        != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(size));
    out.squeeze();   // kept until the end of the file: its bound was generous
    return out;
}

void appendBigEndian(QByteArray &out, qint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

int bytesFor(qint64 value)
{
    int n = 1;
    while (n < 8 && (value >> (8 * n)) != 0)
        ++n;
    return n;
}

} // namespace

CompactPdfWriter::CompactPdfWriter(Sink sink) : m_sink(std::move(sink)) {}

bool CompactPdfWriter::write(const char *data, qint64 length)
{
    if (m_sinkFailed || !m_malformed.isEmpty())
        return false;
    if (m_state == State::Done)
        return true;   // what follows the trailer is cairo's xref offset and end marker
    m_in.append(data, qsizetype(length));
    return process(false);
}

bool CompactPdfWriter::put(const char *data, qint64 length)
{
    if (length <= 0)
        return true;
    if (!m_sink(data, length)) {
        m_sinkFailed = true;
        return false;
    }
    m_written += length;
    return true;
}

bool CompactPdfWriter::fail(const char *why)
{
    if (m_malformed.isEmpty())
        m_malformed = why;
    return false;
}

// Handles what m_in holds as far as it can; what is left waits for more.
bool CompactPdfWriter::process(bool atEnd)
{
    for (;;) {
        const qsizetype before = m_in.size();
        const State state = m_state;
        bool ok = true;
        switch (m_state) {
        case State::TopLevel:
            ok = topLevel(atEnd);
            break;
        case State::Object:
            ok = object();
            break;
        case State::Stream:
            ok = stream(atEnd);
            break;
        case State::Xref: {
            const qsizetype at = m_in.indexOf("trailer");
            if (at >= 0) {
                m_in.remove(0, at + 7);
                m_state = State::Trailer;
            } else {
                m_in.remove(0, std::max<qsizetype>(0, m_in.size() - 8));
            }
            break;
        }
        case State::Trailer: {
            const qsizetype at = m_in.indexOf("startxref");
            if (at >= 0) {
                m_trailer = m_in.left(at);
                m_in.clear();
                m_state = State::Done;
            }
            break;
        }
        case State::Done:
            m_in.clear();
            return true;
        }
        if (!ok)
            return false;
        if (m_state == state && m_in.size() == before)
            return true;   // waits for more input
    }
}

bool CompactPdfWriter::topLevel(bool atEnd)
{
    qsizetype i = 0;
    while (i < m_in.size() && isWhite(m_in.at(i)))
        ++i;
    m_in.remove(0, i);
    if (m_in.isEmpty())
        return true;
    if (m_in.at(0) == '%') {
        const qsizetype eol = m_in.indexOf('\n');
        if (eol < 0)
            return atEnd ? fail("a comment without its line end") : true;
        // The header's comments (the version and the binary marker) stay.
        if (m_locations.empty() && !put(m_in.constData(), eol + 1))
            return false;
        m_in.remove(0, eol + 1);
        return true;
    }
    for (const char *keyword : {"xref", "trailer"})
        if (!atEnd && m_in.size() < qsizetype(std::strlen(keyword)) && QByteArray(keyword).startsWith(m_in))
            return true;   // the keyword may be complete in the next write
    if (m_in.startsWith("xref")) {
        m_state = State::Xref;
        return true;
    }
    if (m_in.startsWith("trailer")) {
        m_in.remove(0, 7);
        m_state = State::Trailer;
        return true;
    }
    if (m_in.at(0) < '0' || m_in.at(0) > '9')
        return fail("something other than an object between objects");
    // Looked for within the longest header only, so that the verdict is the
    // same however the input was split.
    const qsizetype obj = m_in.left(kLongestHeader + 3).indexOf("obj");
    if (obj < 0 || obj + 3 >= m_in.size())
        return atEnd || m_in.size() > kLongestHeader + 3 ? fail("an object without its header") : true;
    const QList<QByteArray> header = m_in.left(obj).simplified().split(' ');
    bool numberOk = false, generationOk = false;
    const int number = header.value(0).toInt(&numberOk);
    const int generation = header.value(1).toInt(&generationOk);
    if (header.size() != 2 || !numberOk || !generationOk || number <= 0)
        return fail("an object header that is not \"N G obj\"");
    if (generation != 0)
        return fail("an object of a later generation");
    if (number >= int(m_locations.size()) + kNumberSlack)
        return fail("an object numbered far beyond the others");
    if (size_t(number) < m_locations.size() && m_locations[size_t(number)] != 0)
        return fail("an object written twice");
    m_number = number;
    m_bodyStart = m_scan = obj + 3;
    m_stringDepth = 0;
    m_escaped = false;
    m_inHex = false;
    m_inLongWord = false;
    m_state = State::Object;
    return true;
}

// Reads an object's body token by token, past its strings, up to "endobj"
// (a small object, kept to be packed) or "stream" (its dictionary and data
// pass through).
bool CompactPdfWriter::object()
{
    const qsizetype n = m_in.size();
    const char *s = m_in.constData();
    qsizetype i = m_scan;
    while (i < n) {
        // A string, a hex string or a long word that a write cut: read on.
        if (m_stringDepth > 0) {
            for (; i < n && m_stringDepth > 0; ++i) {
                if (m_escaped)
                    m_escaped = false;
                else if (s[i] == '\\')
                    m_escaped = true;
                else if (s[i] == '(')
                    ++m_stringDepth;
                else if (s[i] == ')')
                    --m_stringDepth;
            }
            continue;
        }
        if (m_inHex) {
            while (i < n && s[i] != '>')
                ++i;
            if (i < n) {
                m_inHex = false;
                ++i;
            }
            continue;
        }
        if (m_inLongWord) {
            while (i < n && isRegular(s[i]))
                ++i;
            if (i < n)
                m_inLongWord = false;
            continue;
        }
        const char c = s[i];
        if (c == '(') {
            m_stringDepth = 1;
            ++i;
        } else if (c == '<' && i + 1 < n && s[i + 1] != '<') {
            m_inHex = true;
            ++i;
        } else if (c == '<' && i + 1 >= n) {
            break;
        } else if (isRegular(c)) {
            qsizetype j = i;
            while (j < n && isRegular(s[j]))
                ++j;
            if (j >= n) {
                // The word may go on in the next write. One already longer
                // than any keyword is none: it is read on, not again.
                if (j - i > 6) {
                    m_inLongWord = true;
                    i = j;
                }
                break;
            }
            const QByteArrayView word(s + i, j - i);
            if (word == "endobj") {
                if (!pack(m_number, m_in.mid(m_bodyStart, i - m_bodyStart).trimmed()))
                    return false;
                m_in.remove(0, j);
                m_state = State::TopLevel;
                return true;
            }
            if (word == "stream") {
                // The data starts after the end of this line.
                qsizetype eol = j;
                if (eol < n && s[eol] == '\r')
                    ++eol;
                if (eol >= n)
                    break;
                if (s[eol] != '\n')
                    return fail("a stream keyword without its line end");
                place(m_number, kDirect | quint64(m_written));
                if (!put(s, eol + 1))
                    return false;
                m_in.remove(0, eol + 1);
                m_state = State::Stream;
                return true;
            }
            i = j;
        } else {
            ++i;
        }
    }
    // Nothing complete yet: the body so far is kept whole, from its header
    // on, and read on from where this write ended (or from the word or "<"
    // it cut, which the next write may complete).
    m_scan = i;
    return true;
}

// A stream's data passes through up to its "endstream", which ends a line and
// is followed by the object's "endobj".
bool CompactPdfWriter::stream(bool atEnd)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = m_in.indexOf("endstream", from);
        if (at < 0)
            break;
        from = at + 1;
        if (at == 0 || (m_in.at(at - 1) != '\n' && m_in.at(at - 1) != '\r'))
            continue;
        qsizetype k = at + 9;
        while (k < m_in.size() && isWhite(m_in.at(k)))
            ++k;
        if (k + 6 > m_in.size()) {
            if (atEnd)
                return fail("a stream without its end");
            return true;   // the end marker may be complete in the next write
        }
        if (std::memcmp(m_in.constData() + k, "endobj", 6) != 0)
            continue;
        if (!put(m_in.constData(), at + 9) || !put("\nendobj\n", 8))
            return false;
        m_in.remove(0, k + 6);
        m_state = State::TopLevel;
        return true;
    }
    if (atEnd)
        return fail("a stream without its end");
    const qsizetype pass = m_in.size() - kEndMarkerTail;
    if (pass > 0) {
        if (!put(m_in.constData(), pass))
            return false;
        m_in.remove(0, pass);
    }
    return true;
}

void CompactPdfWriter::place(int number, quint64 where)
{
    if (size_t(number) >= m_locations.size())
        m_locations.resize(size_t(number) + 1, 0);
    m_locations[size_t(number)] = where;
}

bool CompactPdfWriter::pack(int number, const QByteArray &body)
{
    place(number, kPacked | quint64(m_sealed.size()) << 16 | quint64(m_batchCount));
    m_batchHeader += QByteArray::number(number) + ' ' + QByteArray::number(m_batchBodies.size()) + ' ';
    m_batchBodies += body + '\n';
    return ++m_batchCount < kObjectsPerStream || seal();
}

bool CompactPdfWriter::seal()
{
    if (m_batchCount == 0)
        return true;
    m_batchHeader += '\n';
    Sealed s;
    s.data = deflated(m_batchHeader + m_batchBodies);
    if (s.data.isEmpty())
        return fail("the object stream could not be compressed");
    s.count = m_batchCount;
    s.first = m_batchHeader.size();
    m_sealed.push_back(std::move(s));
    m_batchHeader.clear();
    m_batchBodies.clear();
    m_batchCount = 0;
    return true;
}

bool CompactPdfWriter::writeObjectStreams(int firstNumber, std::vector<qint64> &offsets)
{
    for (size_t i = 0; i < m_sealed.size(); ++i) {
        const Sealed &s = m_sealed[i];
        offsets.push_back(m_written);
        const QByteArray head = QByteArray::number(firstNumber + int(i)) + " 0 obj\n<< /Type /ObjStm /N "
            + QByteArray::number(s.count) + " /First " + QByteArray::number(s.first)
            + " /Filter /FlateDecode /Length " + QByteArray::number(s.data.size()) + " >>\nstream\n";
        if (!put(head.constData(), head.size()) || !put(s.data.constData(), s.data.size())
            || !put("\nendstream\nendobj\n", 18))
            return false;
    }
    m_sealed.clear();
    return true;
}

bool CompactPdfWriter::finish()
{
    if (m_sinkFailed || !m_malformed.isEmpty())
        return false;
    if (!process(true))
        return false;
    if (m_state != State::Done)
        return fail("the file ended before its trailer");

    // The trailer's entries but its size go into the cross-reference stream.
    const qsizetype open = m_trailer.indexOf("<<"), close = m_trailer.lastIndexOf(">>");
    if (open < 0 || close < open)
        return fail("a trailer without its dictionary");
    QByteArray entries = m_trailer.mid(open + 2, close - open - 2);
    int size = std::max(1, int(m_locations.size()));
    const qsizetype sizeAt = entries.indexOf("/Size");
    if (sizeAt >= 0) {
        qsizetype j = sizeAt + 5;
        while (j < entries.size() && isWhite(entries.at(j)))
            ++j;
        qsizetype k = j;
        while (k < entries.size() && entries.at(k) >= '0' && entries.at(k) <= '9')
            ++k;
        // A /Size beyond the objects written would have the table grow
        // with it (and its arithmetic overflow): cairo's counts them.
        bool sizeOk = false;
        const qint64 declared = entries.mid(j, k - j).toLongLong(&sizeOk);
        if (k > j && (!sizeOk || declared > qint64(m_locations.size()) + kNumberSlack))
            return fail("a trailer /Size beyond the objects written");
        size = std::max(size, int(declared));
        entries.remove(sizeAt, k - sizeAt);
    }

    std::vector<qint64> streamOffsets;
    if (!seal() || !writeObjectStreams(size, streamOffsets))
        return false;
    const int xrefNumber = size + int(streamOffsets.size());
    const qint64 xrefOffset = m_written;
    const int width = bytesFor(std::max<qint64>(xrefOffset, xrefNumber));

    QByteArray table;
    table.reserve((xrefNumber + 1) * (3 + width));
    const auto entry = [&](int type, qint64 field2, int field3) {
        table.append(char(type));
        appendBigEndian(table, field2, width);
        appendBigEndian(table, field3, 2);
    };
    for (int number = 0; number < size; ++number) {
        const quint64 where = size_t(number) < m_locations.size() ? m_locations[size_t(number)] : 0;
        if ((where & kPacked) != 0)
            entry(2, size + qint64((where & kValue) >> 16), int(where & 0xffff));
        else if ((where & kDirect) != 0)
            entry(1, qint64(where & kValue), 0);
        else
            entry(0, 0, number == 0 ? 0xffff : 0);
    }
    for (qint64 offset : streamOffsets)
        entry(1, offset, 0);
    entry(1, xrefOffset, 0);

    const QByteArray data = deflated(table);
    if (data.isEmpty())
        return fail("the cross-reference stream could not be compressed");
    const QByteArray head = QByteArray::number(xrefNumber) + " 0 obj\n<< /Type /XRef /Size "
        + QByteArray::number(xrefNumber + 1) + " /W [1 " + QByteArray::number(width) + " 2]"
        + entries.simplified().prepend(' ') + " /Filter /FlateDecode /Length " + QByteArray::number(data.size())
        + " >>\nstream\n";
    const QByteArray tail = "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return put(head.constData(), head.size()) && put(data.constData(), data.size())
        && put(tail.constData(), tail.size());
}

} // namespace romaneio::report
