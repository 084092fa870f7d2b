// The packer between cairo and the PDF file: whatever the sizes of the writes,
// the objects come out the same, readable through the new cross-reference
// stream, and an input it cannot read is refused rather than written wrong.
#include "compact_pdf_writer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using romaneio::report::CompactPdfWriter;

namespace {

// A file laid out as cairo lays one out, with what a careless reader would
// take for the end of an object: "endobj" and parentheses inside strings, a
// hex string, and "endstream" inside a stream's data but not at a line start.
QByteArray cairoLikeFile()
{
    QByteArray pdf = "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    QList<qint64> offsets(10, 0);
    const auto object = [&](int number, const QByteArray &body) {
        offsets[number] = pdf.size();
        pdf += QByteArray::number(number) + " 0 obj\n" + body + "endobj\n";
    };
    const QByteArray content = "BT /f-0-0 12 Tf 72 720 Td (endstream endobj) Tj ET\n";
    object(1, "<< /Length 2 0 R >>\nstream\n" + content + "\nendstream\n");
    object(2, "   " + QByteArray::number(content.size() + 1) + "\n");
    object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n");
    object(4, "<< /Font << /f-0-0 3 0 R >> >>\n");
    object(5, "<< /Type /Page /Parent 6 0 R /MediaBox [0 0 595 842] /Contents 1 0 R /Resources 4 0 R >>\n");
    object(6, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>\n");
    object(7, "<< /Title (Lote \\(101\\) endobj) /Parent 8 0 R /Dest [5 0 R /XYZ null null 0] >>\n");
    object(8, "<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>\n");
    object(9, "<< /Type /Catalog /Pages 6 0 R /Outlines 8 0 R /Title <FEFF0052006F006D0061006E00650069006F> >>\n");
    const qint64 xref = pdf.size();
    pdf += "xref\n0 10\n0000000000 65535 f \n";
    for (int i = 1; i < 10; ++i)
        pdf += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 10\n   /Root 9 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

struct Packed
{
    bool ok = false;
    QByteArray out;
    QByteArray why;
};

Packed pack(const QByteArray &in, qsizetype chunk)
{
    Packed p;
    CompactPdfWriter writer([&p](const char *data, qint64 length) {
        p.out.append(data, qsizetype(length));
        return true;
    });
    bool ok = true;
    for (qsizetype at = 0; ok && at < in.size(); at += chunk)
        ok = writer.write(in.constData() + at, std::min(chunk, in.size() - at));
    p.ok = ok && writer.finish();
    p.why = writer.malformed();
    return p;
}

QByteArray qpdf(const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// Every object as qpdf reads it, the stream data decoded.
QJsonObject objectsOf(const QString &file)
{
    const QByteArray json = qpdf({QStringLiteral("--json"), QStringLiteral("--json-key=objects"),
                                  QStringLiteral("--decode-level=generalized"), file});
    QJsonObject objects = QJsonDocument::fromJson(json).object().value(QStringLiteral("objects")).toObject();
    objects.remove(QStringLiteral("trailer"));
    return objects;
}

class CompactPdf : public ::testing::TestWithParam<qsizetype>
{
protected:
    QString save(const QByteArray &bytes, const char *name)
    {
        const QString file = dir.filePath(QString::fromLatin1(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(CompactPdf, KeepsEveryObjectWhateverTheSizeOfTheWrites)
{
    const QByteArray in = cairoLikeFile();
    const Packed whole = pack(in, in.size());
    ASSERT_TRUE(whole.ok) << whole.why.constData();
    const Packed chunked = pack(in, GetParam());
    ASSERT_TRUE(chunked.ok) << chunked.why.constData();
    EXPECT_EQ(chunked.out, whole.out);
    // The version and the binary marker that tells transfer tools the file
    // is not text.
    EXPECT_TRUE(chunked.out.startsWith("%PDF-1.5\n%\xb5\xed\xae\xfb\n"));

    const QString original = save(in, "in.pdf"), packed = save(chunked.out, "out.pdf");
    int status = -1;
    const QByteArray check = qpdf({QStringLiteral("--check"), packed}, &status);
    EXPECT_EQ(status, 0) << check.constData();
    EXPECT_TRUE(check.contains("No syntax or stream encoding errors")) << check.constData();
    const QJsonObject before = objectsOf(original), after = objectsOf(packed);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << qPrintable(it.key());

    // The small objects moved into an object stream; the stream stayed apart.
    const QByteArray xref = qpdf({QStringLiteral("--show-xref"), packed});
    EXPECT_TRUE(xref.contains("5/0: compressed")) << xref.constData();
    EXPECT_TRUE(xref.contains("7/0: compressed")) << xref.constData();
    EXPECT_TRUE(xref.contains("1/0: uncompressed")) << xref.constData();
}

INSTANTIATE_TEST_SUITE_P(Writes, CompactPdf, ::testing::Values(1, 5, 9, 64, 4096));

TEST(CompactPdfRefusals, AnInputItCannotReadIsNotWritten)
{
    const QByteArray good = cairoLikeFile();
    const struct
    {
        const char *name;
        QByteArray input;
    } cases[] = {
        {"ends before its trailer", good.left(good.indexOf("xref"))},
        {"ends inside a stream", good.left(good.indexOf("endstream"))},
        {"text between objects", QByteArray(good).insert(good.indexOf("3 0 obj"), "garbage\n")},
        {"an object twice", QByteArray(good).insert(good.indexOf("4 0 obj"), "3 0 obj\n<< >>\nendobj\n")},
        {"a later generation", QByteArray(good).replace("3 0 obj", "3 1 obj")},
    };
    for (const auto &c : cases) {
        const Packed p = pack(c.input, 7);
        EXPECT_FALSE(p.ok) << c.name;
        EXPECT_FALSE(p.why.isEmpty()) << c.name;
    }
}

// Malformed input that cairo never writes is refused, whatever the sizes of
// the writes, without the packer's memory growing with a number it read.
TEST(CompactPdfRefusals, MalformedInputGetsOneVerdictAndBoundedMemory)
{
    const QByteArray good = cairoLikeFile();
    const struct
    {
        const char *name;
        QByteArray input;
        const char *why;
    } cases[] = {
        // A trailer's /Size once had the table reserve room for it (5.9 KB
        // of input, 400 MB), its arithmetic overflowing past 2^31.
        {"a huge /Size", QByteArray(good).replace("/Size 10", "/Size 2147483000"), "/Size"},
        {"a /Size past 64 bits", QByteArray(good).replace("/Size 10", "/Size 99999999999999999999"), "/Size"},
        {"an object numbered far beyond the others", QByteArray(good).replace("3 0 obj", "2000000000 0 obj"),
         "far beyond"},
        // Refused in one write as in many: the header is judged by its
        // length, not by where a write ended.
        {"a header padded past its longest",
         QByteArray(good).replace("3 0 obj", "3 0" + QByteArray(80, ' ') + "obj"), "without its header"},
    };
    for (const auto &c : cases) {
        for (qsizetype chunk : {qsizetype(1), qsizetype(7), c.input.size()}) {
            const Packed p = pack(c.input, chunk);
            EXPECT_FALSE(p.ok) << c.name << ", writes of " << chunk;
            EXPECT_TRUE(p.why.contains(c.why)) << c.name << ", writes of " << chunk << ": " << p.why.toStdString();
        }
    }
}

// A string, a hex string or a long word that writes cut is read on where
// the write ended: the output is the same as from one write, and a string
// never closed is refused the same way (once read anew from its start at
// every byte, 66 KB of it took seconds).
TEST(CompactPdfRefusals, CutStringsAndWordsAreReadOnNotReadAgain)
{
    QByteArray good = cairoLikeFile();
    const QByteArray longString = "(" + QByteArray(20000, 'a') + " \\( (nested) endobj)";
    const QByteArray longHex = "<" + QByteArray(20000, 'f') + ">";
    const QByteArray longWord = QByteArray(20000, 'w') + "endobj";
    good.replace("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /X " + longString + " /Y " + longHex + " /Z /"
                     + longWord + " >>");
    const Packed whole = pack(good, good.size());
    ASSERT_TRUE(whole.ok) << whole.why.toStdString();
    const Packed bytes = pack(good, 1);
    ASSERT_TRUE(bytes.ok) << bytes.why.toStdString();
    EXPECT_EQ(bytes.out, whole.out);

    const QByteArray unclosed = good.left(good.indexOf(longString) + 10000);
    for (qsizetype chunk : {qsizetype(1), unclosed.size()}) {
        const Packed p = pack(unclosed, chunk);
        EXPECT_FALSE(p.ok) << "writes of " << chunk;
    }
}

TEST(CompactPdfRefusals, AFailingSinkStopsTheWriting)
{
    int writes = 0;
    CompactPdfWriter writer([&writes](const char *, qint64) { return ++writes < 2; });
    const QByteArray in = cairoLikeFile();
    const bool written = writer.write(in.constData(), in.size()) && writer.finish();
    EXPECT_FALSE(written);
    EXPECT_TRUE(writer.malformed().isEmpty()) << "the sink failed, not the input";
}
