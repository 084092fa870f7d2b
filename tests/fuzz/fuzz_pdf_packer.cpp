// The PDF packer on any input (it is meant for cairo's own). Its verdict
// and its output are the same however the input is split into writes; it
// refuses rather than crashes; and what it writes stays in proportion to
// what it read.

#include "fuzz_target.h"

#include "compact_pdf_writer.h"

#include <QByteArray>

#include <algorithm>

using romaneio::report::CompactPdfWriter;
using romaneio::fuzz::require;

namespace {

struct Outcome
{
    bool ok = false;
    QByteArray out;
};

Outcome pack(const QByteArray &in, qsizetype chunk)
{
    Outcome o;
    CompactPdfWriter writer([&o](const char *data, qint64 length) {
        o.out.append(data, qsizetype(length));
        return true;
    });
    bool ok = true;
    for (qsizetype at = 0; ok && at < in.size(); at += chunk)
        ok = writer.write(in.constData() + at, std::min(chunk, in.size() - at));
    o.ok = ok && writer.finish();
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the size of the writes; the rest is the input.
    const qsizetype chunk = qsizetype(data[0] % 17) + 1;
    const QByteArray in(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const Outcome whole = pack(in, std::max<qsizetype>(1, in.size()));
    const Outcome split = pack(in, chunk);
    require(whole.ok == split.ok, "the verdict depends on how the input was split");
    if (whole.ok) {
        require(whole.out == split.out, "the output depends on how the input was split");
        // Object streams and a cross-reference stream of 8-byte entries: a
        // few bytes an object, and objects are at least "N 0 obj" long.
        require(whole.out.size() <= 16 * in.size() + 4096, "the output grew out of proportion to the input");
    }
    return 0;
}
