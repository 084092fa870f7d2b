/*
 * Writes a PDF through a QSaveFile and completes it with an incremental update, which adds or
 * redefines objects without touching the bytes already written. The calls have a fixed order:
 * open() creates the sink that device() hands to the PDF writer, markTail() starts keeping a copy
 * of the output, and finish() comes once the writer has ended. finish() parses that copy for
 * object numbers, builds the new objects, cross-reference section and trailer in memory, sends
 * them through the same sink and commits. A failure in open() or finish() is thrown as a
 * FileError.
 */
#include "pdffile.h"

#include "romaneio/report/newfile.h"
#include "romaneio/report/report.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <cerrno>
#include <cstring>
#include <map>

namespace romaneio::report {

namespace {

// A write error as the user reads it.
QString describe(int error, const QString &fallback)
{
    return fileErrorReason(error, fallback);
}

// Passes QPdfWriter's output to the save file, remembering a failed write
// (QPdfWriter itself ignores what a write returns) and, once asked, the
// bytes of the document's tail.
class Sink : public QIODevice
{
public:
    explicit Sink(QSaveFile &file) : m_file(file) {}

    // Sequential means no seeking: bytes arrive in file order, which both the byte count and the
    // kept tail depend on.
    bool isSequential() const override { return true; }
    // QPdfWriter never closes its device; should it, the save file must stay
    // open until it is committed.
    void close() override {}

    bool failed() const { return m_failed; }
    // Why the first failed write failed, in the user's words where known.
    QString why() const { return m_why; }
    qint64 written() const { return m_written; }
    void markTail() { m_keepTail = true; }
    const QByteArray &tail() const { return m_tail; }

    // Writes the update, counting its bytes with the writer's.
    bool put(const QByteArray &bytes) { return writeData(bytes.constData(), bytes.size()) == bytes.size(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // A failure is sticky. Once bytes are lost, later ones would land at the wrong offsets, so
        // further writes are refused and m_why keeps the first reason.
        if (m_failed)
            return -1;
        if (m_file.write(data, len) != len) {
            m_failed = true;
            m_why = describe(errno, m_file.errorString());
            return -1;
        }
        if (m_keepTail)
            m_tail.append(data, len);
        // Counted only after a full write, so written() is the file offset of the next byte. The
        // update's cross-reference offsets are built on it.
        m_written += len;
        return len;
    }

private:
    // Not owned; the save file has to outlive the sink.
    QSaveFile &m_file;
    QByteArray m_tail;
    qint64 m_written = 0;
    bool m_keepTail = false;
    bool m_failed = false;
    QString m_why;
};

// A text string as PDF wants it for any script: UTF-16BE in hex.
QByteArray pdfString(const QString &s)
{
    QByteArray out("<FEFF");
    out.reserve(6 + s.size() * 4);
    // Setting bit 16 forces five hex digits, and dropping the first leaves exactly four with their
    // leading zeros: "A" is 0x41, becomes 10041, then 0041. A character outside the BMP comes out
    // as its two surrogates, as UTF-16 wants.
    for (QChar c : s)
        out += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    out += '>';
    return out;
}

// Gives local time with its offset from UTC, split into hours and minutes. An offset of -180
// minutes gives the suffix -03'00', 330 gives +05'30', and zero gives a plain Z.
QByteArray pdfDate(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    QByteArray zone = "Z";
    if (offset != 0)
        zone = (offset > 0 ? "+" : "-") + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + "'"
            + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + "'";
    return "(D:" + local.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone + ')';
}

// What the incremental update needs from the writer's own trailer.
struct Trailer
{
    int size = 0;
    int root = 0;
    int info = 0;
    int pagesRoot = 0;
    qint64 startXref = -1;
    std::vector<int> pages;   // page objects in page order
    QByteArray mediaTop;      // the page height in points, as the writer wrote it
};

// Finds the object numbers by pattern matching in the kept tail. Returns false when the size, the
// catalog, the page tree or the old cross-reference offset is missing; t may then be partly
// filled.
bool readTrailer(const QByteArray &tail, Trailer &t)
{
    const auto number = [&tail](const char *pattern) -> QByteArray {
        const QRegularExpression re(QString::fromLatin1(pattern));
        const auto m = re.match(QString::fromLatin1(tail));
        return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
    };
    const qsizetype trailer = tail.lastIndexOf("trailer");
    if (trailer < 0)
        return false;
    // The trailer's keys are searched only from the last "trailer" on, so that the same words
    // earlier in the tail cannot match. The page tree lies before it and is searched in the whole
    // tail.
    const QByteArray tr = tail.mid(trailer);
    const auto in = [&tr](const char *pattern) -> QByteArray {
        const auto m = QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromLatin1(tr));
        return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
    };
    t.size = in("/Size\\s+(\\d+)").toInt();
    t.root = in("/Root\\s+(\\d+)\\s+0\\s+R").toInt();
    t.info = in("/Info\\s+(\\d+)\\s+0\\s+R").toInt();
    t.startXref = in("startxref\\s+(\\d+)").toLongLong();
    t.pagesRoot = number("(\\d+)\\s+0\\s+obj\\s*<<\\s*/Type\\s*/Pages\\b").toInt();
    const qsizetype kids = tail.indexOf("/Kids");
    // A missing /Info is accepted and stays 0; finish() then allots a new object for it.
    if (t.size <= 0 || t.root <= 0 || t.pagesRoot <= 0 || t.startXref <= 0 || kids < 0)
        return false;
    const qsizetype open = tail.indexOf('[', kids), close = tail.indexOf(']', kids);
    if (open < 0 || close < open)
        return false;
    static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+0\\s+R"));
    // The references between the brackets give the pages in order: "[5 0 R 9 0 R]" yields 5 and 9,
    // so page 2 is object 9.
    auto it = ref.globalMatch(QString::fromLatin1(tail.mid(open, close - open)));
    while (it.hasNext())
        t.pages.push_back(it.next().captured(1).toInt());
    return true;
}

// An outline entry's place in the tree. Indices rather than object numbers are kept, as the
// numbers are allotted only after the tree is built.
struct OutlineNode
{
    int parent = -1;   // index in the node list; -1: the outline root
    std::vector<int> children;
};

} // namespace

struct PdfFile::Private
{
    QString target;
    bool replaces = false;   // a file is there already: it keeps its permissions
    QSaveFile file;
    // Holds a reference to file, so it is declared after it and destroyed before it.
    std::unique_ptr<Sink> sink;
    QByteArray update;
    // Object number to file offset, sorted by number; the cross-reference section needs that
    // order, whatever order the objects were added in.
    std::map<int, qint64> offsets;

    // Appends an object to the update and records where it will land: with 5000 bytes written and
    // 120 in the update, at 5120. This holds only while nothing else goes to the sink before the
    // update does.
    void object(int number, const QByteArray &body)
    {
        offsets[number] = sink->written() + update.size();
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    [[noreturn]] void fail(const QString &why)
    {
        // Cancelled before throwing, so that no later commit can put the incomplete file over the
        // target.
        file.cancelWriting();
        throw FileError(cannotWriteFile(target, why));
    }
};

PdfFile::PdfFile(const QString &target) : d(std::make_unique<Private>())
{
    d->target = target;
    d->file.setFileName(target);
}

PdfFile::~PdfFile()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
}

void PdfFile::open()
{
    d->replaces = QFileInfo::exists(d->target);
    // Cleared first, so that a value left by some earlier call is not reported as the reason.
    errno = 0;
    if (!d->file.open(QIODevice::WriteOnly))
        throw FileError(cannotWriteFile(d->target, describe(errno, d->file.errorString())));
    d->sink = std::make_unique<Sink>(d->file);
    d->sink->open(QIODevice::WriteOnly);
}

QIODevice *PdfFile::device()
{
    return d->sink.get();
}

void PdfFile::markTail()
{
    d->sink->markTail();
}

void PdfFile::finish(const PdfInfo &info, const Outline &outline)
{
    Private &s = *d;
    // Checked before the tail is parsed: after a failed write the tail is incomplete, and the user
    // should read the real cause.
    if (s.sink->failed())
        s.fail(s.sink->why());
    Trailer t;
    if (!readTrailer(s.sink->tail(), t))
        s.fail(QStringLiteral("o documento gerado não pôde ser completado."));

    // /Size is one above the highest number in use, so new objects start there. With size 20, an
    // existing info object and three bookmarks, the outline root is 20, the items are 21 to 23 and
    // the new /Size is 24.
    int next = t.size;
    const int infoObj = t.info > 0 ? t.info : next++;
    QByteArray infoDict = "<<\n/Title " + pdfString(info.title) + "\n/Author " + pdfString(info.author)
        + "\n/Creator " + pdfString(info.creator) + "\n/Producer " + pdfString(info.creator)
        + "\n/CreationDate " + pdfDate(info.created) + "\n/ModDate " + pdfDate(info.created) + "\n>>";
    s.object(infoObj, infoDict);

    // Bookmarks: the flat entries become a tree by their depth. An entry one
    // level deeper than it could be (a lot without its date) hangs from the
    // nearest shallower entry.
    std::vector<OutlineNode> nodes(outline.size());
    std::vector<int> top;
    {
        // Levels 0, 1, 1, 0 make entries 0 and 3 top entries, with 1 and 2 as children of 0.
        // Popping every entry of the same or a deeper level leaves the parent on top of the stack.
        std::vector<int> stack;   // node indices of the current path
        for (size_t i = 0; i < outline.size(); ++i) {
            while (!stack.empty() && outline[size_t(stack.back())].level >= outline[i].level)
                stack.pop_back();
            if (stack.empty()) {
                top.push_back(int(i));
            } else {
                nodes[i].parent = stack.back();
                nodes[size_t(stack.back())].children.push_back(int(i));
            }
            stack.push_back(int(i));
        }
    }
    // Zero stands for no outline; the catalog then gets no /Outlines entry.
    const int outlineRoot = top.empty() ? 0 : next++;
    const int firstItem = next;
    next += int(outline.size());
    const auto ref = [](int obj) { return QByteArray::number(obj) + " 0 R"; };
    const auto siblingsOf = [&](int i) -> const std::vector<int> & {
        return nodes[size_t(i)].parent < 0 ? top : nodes[size_t(nodes[size_t(i)].parent)].children;
    };
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlineNode &n = nodes[i];
        const std::vector<int> &sib = siblingsOf(int(i));
        const auto at = std::find(sib.begin(), sib.end(), int(i)) - sib.begin();
        // A page number outside the document is pulled to the nearest end. The inner max keeps the
        // upper bound at 1 or more, since std::clamp needs its bounds in order.
        const int page = std::clamp(outline[i].page, 1, std::max(1, int(t.pages.size())));
        QByteArray item = "<<\n/Title " + pdfString(outline[i].title) + "\n/Parent "
            + ref(n.parent < 0 ? outlineRoot : firstItem + n.parent);
        if (at > 0)
            item += "\n/Prev " + ref(firstItem + sib[size_t(at - 1)]);
        if (size_t(at) + 1 < sib.size())
            item += "\n/Next " + ref(firstItem + sib[size_t(at + 1)]);
        // The negative count marks the entry closed. Only direct children are counted because they
        // are closed themselves.
        if (!n.children.empty()) {
            // Closed: a long report's outline opens at its outermost level.
            item += "\n/First " + ref(firstItem + n.children.front()) + "\n/Last " + ref(firstItem + n.children.back())
                + "\n/Count -" + QByteArray::number(qsizetype(n.children.size()));
        }
        if (!t.pages.empty())
            item += "\n/Dest [" + ref(t.pages[size_t(page - 1)]) + " /XYZ null null null]";
        item += "\n>>";
        s.object(firstItem + int(i), item);
    }
    // Written under the old catalog's number, this replaces it whole, so /Pages has to be repeated
    // or the document would lose its pages.
    QByteArray catalog = "<<\n/Type /Catalog\n/Pages " + ref(t.pagesRoot);
    if (outlineRoot) {
        s.object(outlineRoot, "<<\n/Type /Outlines\n/First " + ref(firstItem + top.front()) + "\n/Last "
                                  + ref(firstItem + top.back()) + "\n/Count " + QByteArray::number(qsizetype(top.size()))
                                  + "\n>>");
        catalog += "\n/Outlines " + ref(outlineRoot) + "\n/PageMode /UseOutlines";
    }
    catalog += "\n>>";
    s.object(t.root, catalog);

    // Cross-reference section of the update: runs of consecutive numbers.
    const qint64 xref = s.sink->written() + s.update.size();
    s.update += "xref\n";
    for (auto it = s.offsets.begin(); it != s.offsets.end();) {
        auto end = it;
        int count = 0;
        // Each run of consecutive numbers becomes one subsection: objects 2, 5, 20, 21 and 22 give
        // the headers "2 1", "5 1" and "20 3".
        for (int n = it->first; end != s.offsets.end() && end->first == n; ++end, ++n)
            ++count;
        s.update += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
        for (; it != end; ++it)
            s.update += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
    }
    // /Prev points to the writer's own cross-reference table, through which readers find the
    // objects not redefined here.
    s.update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + ref(t.root) + "\n/Info "
        + ref(infoObj) + "\n/Prev " + QByteArray::number(t.startXref) + "\n>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    if (!s.sink->put(s.update) || s.sink->failed())
        s.fail(s.sink->why());
    // Set on the temporary file before the commit, so a new target appears with its permissions
    // already in place.
    if (!s.replaces)
        s.file.setPermissions(newFilePermissions());
    errno = 0;
    // QSaveFile buffers its output, so a full disk may show only here, after every write has
    // seemed to succeed.
    if (!s.file.commit())
        throw FileError(cannotWriteFile(s.target, describe(errno, s.file.errorString())));
}

} // namespace romaneio::report
