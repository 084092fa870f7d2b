#include "romaneio/report/pdfdevice.h"

#include "romaneio/report/canvas.h"
#include "romaneio/report/newfile.h"
#include "romaneio/report/pagination.h"
#include "compact_pdf_writer.h"
#include "textstyle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainterPath>
#include <QSaveFile>
#include <QTimeZone>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <vector>

namespace romaneio::report {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Whether the cairo library came in with the engine's own code, loaded after
// it (a plug-in brought it): then nothing else in the program uses it, and
// its caches may be emptied when that code goes.
bool cairoCameWithTheEngine()
{
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void *>(&cairoCameWithTheEngine), &self) || !self.dli_fname)
        return false;
    struct Order
    {
        const char *self;
        int at = 0;
        int selfAt = 0;   // the program itself unless a library is found
        int cairoAt = -1;
    } order{self.dli_fname};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &o = *static_cast<Order *>(data);
            if (info->dlpi_name && std::strcmp(info->dlpi_name, o.self) == 0)
                o.selfAt = o.at;
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libcairo.so"))
                o.cairoAt = o.at;
            ++o.at;
            return 0;
        },
        &order);
    return order.cairoAt > order.selfAt;
}

// The engine's faces for cairo: FreeType faces over the same font files the
// pages are measured with, so that the glyph ids and advances laid out are
// the ones written. Made on first use and kept until the engine's code goes
// (the program ends, a plug-in is unloaded), as cairo keeps font faces in
// caches of its own beyond any one document.
class EngineFaces
{
public:
    static EngineFaces &instance()
    {
        static EngineFaces faces;
        return faces;
    }

    cairo_font_face_t *face(bool bold, bool italic) const { return m_faces[int(bold) | int(italic) << 1]; }

    ~EngineFaces()
    {
        for (cairo_font_face_t *f : m_faces)
            if (f)
                cairo_font_face_destroy(f);
        // cairo's caches still hold the faces. Emptied when cairo goes with
        // the engine, they let the FreeType faces go too; when the program
        // uses cairo itself, the faces stay for its caches.
        if (!m_cairoIsOurs)
            return;
        cairo_debug_reset_static_data();
        for (FT_Face f : m_ft)
            if (f)
                FT_Done_Face(f);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    EngineFaces(const EngineFaces &) = delete;
    EngineFaces &operator=(const EngineFaces &) = delete;

private:
    EngineFaces() : m_cairoIsOurs(cairoCameWithTheEngine())
    {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        for (int i = 0; i < 4; ++i) {
            m_data[i] = engineFontFile(i & 1, i & 2);
            if (m_data[i].isEmpty()
                || FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte *>(m_data[i].constData()),
                                      FT_Long(m_data[i].size()), 0, &m_ft[i])
                       != 0) {
                m_ft[i] = nullptr;
                continue;
            }
            m_faces[i] = cairo_ft_font_face_create_for_ft_face(m_ft[i], 0);
        }
    }

    bool m_cairoIsOurs;
    FT_Library m_library = nullptr;
    QByteArray m_data[4];
    FT_Face m_ft[4] = {};
    cairo_font_face_t *m_faces[4] = {};
};

cairo_font_face_t *engineFace(bool bold, bool italic)
{
    return EngineFaces::instance().face(bold, italic);
}

// ISO 8601 with the offset, as cairo takes a document date.
QByteArray isoDate(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    QByteArray zone = "Z";
    if (offset != 0)
        zone = (offset > 0 ? "+" : "-") + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + ':'
            + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + zone;
}

// Draws on a cairo context whose unit is 1/100 mm.
class PdfCanvas : public Canvas
{
public:
    explicit PdfCanvas(cairo_t *cr) : m_cr(cr)
    {
        // The advances are the unhinted ones the pages were laid out with.
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(m_cr, options);
        cairo_font_options_destroy(options);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL);
    }
    ~PdfCanvas() override
    {
        for (const Picture &p : std::as_const(m_pictures))
            cairo_surface_destroy(p.surface);
    }
    PdfCanvas(const PdfCanvas &) = delete;
    PdfCanvas &operator=(const PdfCanvas &) = delete;

    void text(const TextStyle &style, QPointF origin, const QString &text, const QColor &color,
              double extraPerSpace) override
    {
        if (text.isEmpty())
            return;
        setColor(color);
        const QFont &font = style.font();
        cairo_font_face_t *face = engineFace(font.bold(), font.italic());
        if (!face || !shape(style, text, extraPerSpace)) {
            outlineText(style, origin, text, extraPerSpace);
            return;
        }
        if (m_ids.isEmpty())
            return;
        useFont(face, font.pixelSize());
        const qsizetype n = m_ids.size();
        m_glyphs.resize(size_t(n));
        m_clusters.resize(size_t(n));
        // cairo chains the runs of one baseline into one text operation and
        // places each from where it reckons the run before ended, which drifts
        // by a few tenths of a point along a line. A run whose baseline
        // differs from the last one's is placed afresh, exactly: every other
        // run is lowered by 1/200 mm, too little to see or to move it to
        // another line of the text.
        m_lowered = !m_lowered;
        const double y = origin.y() + (m_lowered ? 0.5 : 0);
        for (qsizetype i = 0; i < n; ++i) {
            m_glyphs[size_t(i)] = {m_ids.at(i), origin.x() + m_positions.at(i).x(), y};
            m_clusters[size_t(i)] = {m_bytes.at(i), 1};
        }
        cairo_show_text_glyphs(m_cr, m_utf8.constData(), int(m_utf8.size()), m_glyphs.data(), int(n),
                               m_clusters.data(), int(n), cairo_text_cluster_flags_t(0));
        if (font.underline()) {
            const QRawFont &raw = style.rawFont();
            const double width = m_positions.last().x() + style.advance(QStringView(text).right(1));
            const double thickness = raw.lineThickness();
            cairo_rectangle(m_cr, origin.x(), origin.y() + raw.underlinePosition() - thickness / 2, width, thickness);
            cairo_fill(m_cr);
        }
    }

    void line(QPointF from, QPointF to, const QColor &color, double widthMm) override
    {
        setColor(color);
        cairo_set_line_width(m_cr, widthMm * kUnitsPerMm);
        cairo_move_to(m_cr, from.x(), from.y());
        cairo_line_to(m_cr, to.x(), to.y());
        cairo_stroke(m_cr);
    }

    void rect(const QRectF &box, const QColor &pen, double widthMm, const QColor &fill, double radius) override
    {
        if (radius > 0) {
            const double r = std::min({radius, box.width() / 2, box.height() / 2});
            cairo_new_sub_path(m_cr);
            cairo_arc(m_cr, box.right() - r, box.top() + r, r, -M_PI / 2, 0);
            cairo_arc(m_cr, box.right() - r, box.bottom() - r, r, 0, M_PI / 2);
            cairo_arc(m_cr, box.left() + r, box.bottom() - r, r, M_PI / 2, M_PI);
            cairo_arc(m_cr, box.left() + r, box.top() + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(m_cr);
        } else {
            cairo_rectangle(m_cr, box.x(), box.y(), box.width(), box.height());
        }
        if (fill.isValid()) {
            setColor(fill);
            cairo_fill_preserve(m_cr);
        }
        setColor(pen);
        cairo_set_line_width(m_cr, widthMm * kUnitsPerMm);
        cairo_stroke(m_cr);
    }

    void image(const QRectF &target, const QImage &image) override
    {
        if (image.isNull() || target.isEmpty())
            return;
        cairo_surface_t *surface = pictureOf(image);
        if (!surface)
            return;
        cairo_save(m_cr);
        cairo_translate(m_cr, target.x(), target.y());
        cairo_scale(m_cr, target.width() / image.width(), target.height() / image.height());
        cairo_set_source_surface(m_cr, surface, 0, 0);
        cairo_rectangle(m_cr, 0, 0, image.width(), image.height());
        cairo_fill(m_cr);
        cairo_restore(m_cr);
        // The restored source is the colour set before.
    }

private:
    struct Picture
    {
        QImage pixels;   // what the surface reads, until the document is finished
        cairo_surface_t *surface = nullptr;
    };

    void setColor(const QColor &color)
    {
        if (color == m_color)
            return;
        m_color = color;
        cairo_set_source_rgba(m_cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
    }

    void useFont(cairo_font_face_t *face, int pixelSize)
    {
        if (face == m_face && pixelSize == m_pixelSize)
            return;
        cairo_set_font_face(m_cr, face);
        cairo_set_font_size(m_cr, pixelSize);
        m_face = face;
        m_pixelSize = pixelSize;
    }

    // The glyphs of text, their offsets and each one's UTF-8 bytes (for the
    // ToUnicode map): the style's own, or for a character beyond them (a
    // symbol, a tab) the font's map of characters, with a control character
    // shown as a space. False when the font lacks a character.
    bool shape(const TextStyle &style, const QString &text, double extraPerSpace)
    {
        m_utf8 = text.toUtf8();
        m_bytes.clear();
        if (style.glyphs(text, extraPerSpace, m_ids, m_positions)) {
            for (QChar c : text)
                m_bytes.append(c.unicode() < 0x80 ? 1 : 2);   // every one below U+0250
            return true;
        }
        QString shown = text;
        for (QChar &c : shown)
            if (c.unicode() < 0x20)
                c = u' ';
        const QRawFont &raw = style.rawFont();
        m_ids = raw.glyphIndexesForString(shown);
        const QList<uint> points = shown.toUcs4();
        if (m_ids.size() != points.size() || m_ids.contains(0u))
            return false;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(m_ids);
        m_positions.clear();
        double x = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const uint u = points.at(i);
            m_bytes.append(u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4);
            m_positions.append(QPointF(x, 0));
            x += advances.at(i).x() + (u == u' ' ? extraPerSpace : 0);
        }
        return true;
    }

    // A text the engine's font lacks a character of, drawn as the shapes
    // Qt's font fallback gives it.
    void outlineText(const TextStyle &style, QPointF origin, const QString &text, double extraPerSpace)
    {
        QFont font = style.font();
        if (extraPerSpace != 0)
            font.setWordSpacing(extraPerSpace);
        QPainterPath path;
        path.addText(origin, font, text);
        cairo_new_path(m_cr);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                cairo_move_to(m_cr, e.x, e.y);
            } else if (e.isLineTo()) {
                cairo_line_to(m_cr, e.x, e.y);
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                cairo_curve_to(m_cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
                i += 2;
            }
        }
        cairo_set_fill_rule(m_cr, path.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                     : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(m_cr);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    }

    // One surface per picture, so that a logo on every page is embedded once.
    cairo_surface_t *pictureOf(const QImage &image)
    {
        auto it = m_pictures.find(image.cacheKey());
        if (it != m_pictures.end())
            return it->surface;
        Picture p;
        const bool alpha = image.hasAlphaChannel();
        p.pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        p.surface = cairo_image_surface_create_for_data(p.pixels.bits(), alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                        p.pixels.width(), p.pixels.height(),
                                                        int(p.pixels.bytesPerLine()));
        if (cairo_surface_status(p.surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(p.surface);
            return nullptr;
        }
        return m_pictures.insert(image.cacheKey(), std::move(p))->surface;
    }

    cairo_t *m_cr;
    QColor m_color = Qt::black;
    cairo_font_face_t *m_face = nullptr;
    int m_pixelSize = 0;
    bool m_lowered = false;
    QHash<qint64, Picture> m_pictures;
    // Kept between runs: a page has hundreds.
    QList<quint32> m_ids;
    QList<QPointF> m_positions;
    QList<int> m_bytes;
    QByteArray m_utf8;
    std::vector<cairo_glyph_t> m_glyphs;
    std::vector<cairo_text_cluster_t> m_clusters;
};

} // namespace

struct PdfDevice::Private
{
    QString target;
    bool replaces = false;   // a file is there already: it keeps its permissions
    QSaveFile file;
    bool failed = false;
    QString why;
    bool dropping = false;   // abandoned: what cairo still writes goes nowhere
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    std::unique_ptr<PdfCanvas> canvas;
    bool drawing = false;
    int pages = 0;
    OutlineBranch bookmarks;   // where the next bookmark hangs

    // cairo's bytes go through the packer to the file.
    CompactPdfWriter packer{[this](const char *data, qint64 length) { return toFile(data, length); }};

    static cairo_status_t write(void *closure, const unsigned char *data, unsigned int length)
    {
        auto *self = static_cast<Private *>(closure);
        if (self->dropping)
            return CAIRO_STATUS_SUCCESS;
        if (self->failed)
            return CAIRO_STATUS_WRITE_ERROR;
        if (!self->packer.write(reinterpret_cast<const char *>(data), qint64(length))) {
            self->notePackerFailure();
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    bool toFile(const char *data, qint64 length)
    {
        errno = 0;
        if (file.write(data, length) != length) {
            why = fileErrorReason(errno, file.errorString());
            return false;
        }
        return true;
    }

    void notePackerFailure()
    {
        failed = true;
        if (why.isEmpty())
            why = QStringLiteral("o PDF não pôde ser compactado: %1").arg(QString::fromLatin1(packer.malformed()));
    }

    // Ends cairo's side; the pictures are read until the surface finishes.
    void close()
    {
        if (cr)
            cairo_destroy(std::exchange(cr, nullptr));
        if (surface) {
            cairo_surface_finish(surface);
            cairo_surface_destroy(std::exchange(surface, nullptr));
        }
        canvas.reset();
    }

    [[noreturn]] void fail(const QString &reason)
    {
        dropping = true;
        close();
        file.cancelWriting();
        throw FileError(cannotWriteFile(target, reason));
    }
};

PdfDevice::PdfDevice(const QString &target, QSizeF pageMm) : d(std::make_unique<Private>())
{
    d->target = target;
    checkReplaceable(target);
    d->file.setFileName(target);
    d->replaces = QFileInfo::exists(target);
    errno = 0;
    if (!d->file.open(QIODevice::WriteOnly))
        throw FileError(cannotWriteFile(target, createErrorReason(target, errno, d->file.errorString())));
    d->surface = cairo_pdf_surface_create_for_stream(&Private::write, d.get(), pageMm.width() * kPointsPerMm,
                                                     pageMm.height() * kPointsPerMm);
    // Object streams came with PDF 1.5.
    cairo_pdf_surface_restrict_to_version(d->surface, CAIRO_PDF_VERSION_1_5);
    d->cr = cairo_create(d->surface);
    if (cairo_status(d->cr) != CAIRO_STATUS_SUCCESS)
        d->fail(QString::fromUtf8(cairo_status_to_string(cairo_status(d->cr))));
    const double scale = kPointsPerMm / kUnitsPerMm;
    cairo_scale(d->cr, scale, scale);
    d->canvas = std::make_unique<PdfCanvas>(d->cr);
}

PdfDevice::~PdfDevice()
{
    if (d->surface || d->file.isOpen()) {
        d->dropping = true;
        d->close();
        d->file.cancelWriting();
    }
}

Canvas &PdfDevice::newPage()
{
    if (d->drawing)
        cairo_show_page(d->cr);
    if (d->failed)
        d->fail(d->why);
    d->drawing = true;
    ++d->pages;
    return *d->canvas;
}

void PdfDevice::addOutline(Outline entries)
{
    Private &s = *d;
    // Bookmarks: the flat entries become a tree by their depth. Closed: a
    // long report's outline opens at its outermost level. Each entry points
    // at a page already made, or at the last one.
    for (OutlineEntry &e : entries) {
        const int parent = s.bookmarks.parentOf(e.level, CAIRO_PDF_OUTLINE_ROOT);
        const QByteArray link = "page=" + QByteArray::number(std::clamp(e.page, 1, std::max(1, s.pages)));
        const int id = cairo_pdf_surface_add_outline(s.surface, parent, e.title.toUtf8().constData(), link.constData(),
                                                     cairo_pdf_outline_flags_t(0));
        s.bookmarks.enter(e.level, id);
        // cairo keeps its own copy: ours goes now, so that cairo's copies
        // reuse its room rather than add to it.
        e.title = QString();
    }
}

void PdfDevice::finish(const PdfInfo &info)
{
    Private &s = *d;
    if (s.drawing)
        cairo_show_page(s.cr);
    s.drawing = false;

    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_TITLE, info.title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_AUTHOR, info.author.toUtf8().constData());
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, info.creator.toUtf8().constData());
    if (info.created.isValid()) {
        const QByteArray date = isoDate(info.created);
        cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATE_DATE, date.constData());
        cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_MOD_DATE, date.constData());
    }

    const cairo_status_t drawn = cairo_status(s.cr);
    cairo_destroy(std::exchange(s.cr, nullptr));
    cairo_surface_finish(s.surface);
    const cairo_status_t written = cairo_surface_status(s.surface);
    s.close();
    if (!s.failed && written == CAIRO_STATUS_SUCCESS && !s.packer.finish())
        s.notePackerFailure();
    if (s.failed)
        s.fail(s.why);
    if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS)
        s.fail(QString::fromUtf8(cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : written)));
    // The last buffered bytes go out here: QSaveFile's commit would flush
    // them too, but let a failure of that flush pass for a written file.
    errno = 0;
    if (!s.file.flush())
        s.fail(fileErrorReason(errno, s.file.errorString()));
    if (!s.replaces)
        s.file.setPermissions(newFilePermissions());
    // A link or a special file put in its place meanwhile is not replaced.
    try {
        checkReplaceable(s.target);
    } catch (const FileError &) {
        s.file.cancelWriting();
        throw;
    }
    errno = 0;
    if (!s.file.commit())
        throw FileError(cannotWriteFile(s.target, fileErrorReason(errno, s.file.errorString())));
}

} // namespace romaneio::report
