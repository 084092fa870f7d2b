#pragma once
// Pagination without widgets: a run of a report turned into page plans, one
// page at a time. A page plan lists the band occurrences placed on it (their
// top in mm from the paper's top edge, their height) with a snapshot of what
// each element prints there, so a page can be drawn again without running
// any event again.
//
// Drawing: a canvas (or a painter) whose unit is 1/100 mm (kUnitsPerMm),
// origin at the paper's top-left corner.

#include "romaneio/report/outline.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QPainter;
class QDataStream;

namespace romaneio::report {

class Report;
class Band;
class Canvas;
class DBCalc;
class TextStyle;

constexpr double kUnitsPerMm = 100.0;

// What one element prints in one band occurrence.
struct Piece
{
    int element = 0;          // index in its band's elements
    float dy = 0;             // shift from the designed top (continued memo parts)
    float height = 0;         // printed height, mm
    bool checked = false;
    int image = -1;           // index in the run's image table
    QString text;
    QStringList lines;        // memo lines, already wrapped
    QByteArray lineEnds;      // per memo line: 1 when it ends its paragraph
};

struct PlacedBand
{
    int band = 0;             // index in Report::bands()
    double top = 0;           // mm from the paper's top edge
    double height = 0;        // mm
    bool continued = false;   // rest of an occurrence begun on an earlier page
    std::vector<Piece> pieces;
};

struct PagePlan
{
    int pageNo = 0;
    std::vector<PlacedBand> bands;
};

QDataStream &operator<<(QDataStream &s, const PagePlan &p);
QDataStream &operator>>(QDataStream &s, PagePlan &p);

// What elements read while an occurrence is resolved.
class ResolveContext
{
public:
    virtual ~ResolveContext();
    virtual QVariant field(const QString &name) const = 0;
    virtual double calcValue(const DBCalc *calc) const = 0;
    virtual int pageNo() const = 0;
    virtual QDateTime printTime() const = 0;
    virtual int imageId(const QImage &image) = 0;
};

// What elements read while drawing.
class RenderContext
{
public:
    RenderContext(const std::vector<QImage> &images, int pageNo) : m_images(images), m_pageNo(pageNo) {}
    int pageNo() const { return m_pageNo; }
    const QImage *image(int id) const;

private:
    const std::vector<QImage> &m_images;
    int m_pageNo;
};

// One run of a report. Constructing it starts the run: the report's
// BeforePrint runs and the cursor goes to its first row. Each nextPage()
// reads as many rows as the next page needs, running the band events of what
// it places, and fills the plan. Not copyable; the report and its cursor must
// outlive it and not be run elsewhere meanwhile.
class Generator
{
public:
    explicit Generator(Report &report);
    ~Generator();
    Generator(const Generator &) = delete;
    Generator &operator=(const Generator &) = delete;

    // False when the previous page was the last.
    bool nextPage(PagePlan &page);
    bool done() const;
    int pagesMade() const;
    // Pictures printed so far; a page plan refers to them by index.
    const std::vector<QImage> &images() const;
    // The entries of the groups placed so far, each with its page.
    const Outline &outline() const;
    // Hands over the entries placed so far and forgets them, for a run that
    // passes them on rather than keep a copy (a long report has tens of
    // thousands); outline() then holds only the later ones.
    Outline takeOutline();
    // When the run started (the report's print date and time).
    QDateTime startTime() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

void renderPage(const Report &report, const PagePlan &page, const std::vector<QImage> &images, Canvas &canvas);
// The same on a painter whose unit is 1/100 mm.
void renderPage(const Report &report, const PagePlan &page, const std::vector<QImage> &images, QPainter &p);

} // namespace romaneio::report
