#pragma once
// The PDF that cairo writes, packed on its way to the file. cairo 1.16 writes
// every object on its own and a plain cross-reference table; on a long report
// the small objects (a page, its resources, a bookmark, a stream's length)
// come to a fifth of the file. Here they go into compressed object streams
// and the table becomes a compressed cross-reference stream (PDF 1.5); the
// streams (page contents, fonts, pictures) pass through as they are, so the
// objects keep their numbers and nothing is decoded or drawn again.
//
// It reads cairo's own layout of a file: a header of comments, then
// "N G obj … endobj" objects, a stream's data ending at "endstream" before
// its "endobj", then "xref", "trailer" and "startxref". Anything else is a
// malformed input: write() and finish() say false and the file must be
// dropped.

#include <QByteArray>

#include <functional>
#include <vector>

namespace romaneio::report {

class CompactPdfWriter
{
public:
    // Takes the output bytes; false when they could not be written.
    using Sink = std::function<bool(const char *data, qint64 length)>;

    explicit CompactPdfWriter(Sink sink);

    bool write(const char *data, qint64 length);
    // Writes the object streams and the cross-reference stream; call once,
    // after the input has ended with its trailer.
    bool finish();

    // Why the input could not be packed, when write() or finish() said so
    // because of it rather than the sink.
    QByteArray malformed() const { return m_malformed; }

private:
    enum class State { TopLevel, Object, Stream, Xref, Trailer, Done };
    // Where an object went, in 8 bytes as a long report has tens of
    // thousands: nothing yet (0), an offset in the output, or an object
    // stream and the object's index in it.
    static constexpr quint64 kDirect = quint64(1) << 62;
    static constexpr quint64 kPacked = quint64(2) << 62;
    static constexpr quint64 kValue = kDirect - 1;
    // An object stream, compressed as soon as it is full; its own number is
    // known only once cairo has numbered all of its objects.
    struct Sealed
    {
        QByteArray data;
        int count = 0;
        qsizetype first = 0;
    };

    bool process(bool atEnd);
    bool topLevel(bool atEnd);
    bool object();
    bool stream(bool atEnd);
    bool put(const char *data, qint64 length);
    bool fail(const char *why);
    void place(int number, quint64 where);
    bool pack(int number, const QByteArray &body);
    bool seal();
    bool writeObjectStreams(int firstNumber, std::vector<qint64> &offsets);

    Sink m_sink;
    State m_state = State::TopLevel;
    QByteArray m_in;          // input not yet handled
    qsizetype m_bodyStart = 0;   // where in m_in the current object's body starts
    qsizetype m_scan = 0;     // how far into m_in the current object was read
    // Where a write cut the object's body, so that the next one reads on
    // from there instead of reading the cut string or word again.
    int m_stringDepth = 0;    // inside a (string): its parentheses open
    bool m_escaped = false;   // inside a (string), after a backslash
    bool m_inHex = false;     // inside a <hex string>
    bool m_inLongWord = false;   // inside a word too long to be a keyword
    int m_number = 0;         // the object being read
    qint64 m_written = 0;
    std::vector<quint64> m_locations;   // by object number
    QByteArray m_batchHeader;           // the object stream being filled
    QByteArray m_batchBodies;
    int m_batchCount = 0;
    std::vector<Sealed> m_sealed;
    QByteArray m_trailer;
    QByteArray m_malformed;
    bool m_sinkFailed = false;
};

} // namespace romaneio::report
