#pragma once
// Turning a report's rows into band occurrences: the first half of a run,
// before the occurrences are fitted onto pages (page_fitter.h). The stream
// reads the cursor a row at a time, finds the group breaks, runs the band
// events and resolves each occurrence (what each element prints, how tall
// the band stretches) in print order: title, group headers, detail, group
// footers with their running sums, summary. It puts them on the fitter's
// queue with the markers the layout asks for: a new page at a group's break,
// a group kept together, the end of a group whose header repeats.
//
// It also resolves the page header and footer when the fitter opens and
// closes a page, so that every band's events run in the order the pages
// print them, and knows which page that is for the elements that print it.

#include "page_fitter.h"

#include "romaneio/report/pagination.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <vector>

namespace romaneio::report {

class Band;
class DataCursor;
class DBCalc;
class Group;
class Report;

class BandStream final : public ResolveContext, public FitSource
{
public:
    // Starts the run: the report's BeforePrint, then the cursor on its first
    // row. The report and its cursor must outlive the stream; its items go
    // to `queue`.
    BandStream(Report &report, std::deque<FitItem> &queue);

    // The bands and groups as the fitter needs them, in the indexes of the
    // occurrences.
    std::vector<FitBand> fitBands() const;
    std::vector<FitGroup> fitGroups() const;

    // Pictures printed so far; a page plan refers to them by index.
    const std::vector<QImage> &images() const { return m_images; }
    QDateTime startTime() const { return m_startTime; }

    // FitSource
    bool produce() override;
    bool pageHeader(int pageNo, PlacedBand &band) override;
    bool pageFooter(PlacedBand &band) override;
    double pageTop() const override;
    double bodyBottom() const override;

    // ResolveContext
    QVariant field(const QString &name) const override;
    double calcValue(const DBCalc *calc) const override;
    int pageNo() const override { return m_pageNo; }
    QDateTime printTime() const override { return m_startTime; }
    int imageId(const QImage &image) override;

private:
    int slotFor(const QString &name);
    void prepare();
    void readRow(std::vector<QVariant> &out);
    void readBreaks(const std::vector<QVariant> &r, std::vector<QVariant> &out);
    void sink(FitItem &&item);
    bool resolveBand(Band &band, PlacedBand &occ);
    void emitBand(Band &band, int repeatingGroup = -1);
    void openKeep();
    void closeKeep();
    void startGroup(size_t g, bool isBreak, bool pageBreak = true);
    void endGroup(size_t g);
    void accumulate();
    void step();

    Report &report;
    std::deque<FitItem> &queue;
    DataCursor *cursor = nullptr;
    std::vector<Band *> bands;
    QHash<const Band *, int> bandIds;

    // Fields read by the layout, snapshotted once per row.
    QHash<QString, int> fieldSlots;
    QStringList slotNames;
    std::vector<int> cursorIndex;
    std::vector<QVariant> row, nextRow;

    std::vector<Group *> groups;
    std::vector<int> breakSlot;
    std::vector<QVariant> breakValues, nextBreak;

    QHash<const DBCalc *, int> calcIds;
    std::vector<const DBCalc *> calcs;
    std::vector<int> calcSlot;
    std::vector<int> calcGroup;
    std::vector<double> calcValues;

    std::vector<QImage> m_images;
    QHash<qint64, int> imageIds;
    std::vector<int> outlineLevel;           // per group; -1: not in the outline
    std::vector<OutlineEntry> pendingMarks;  // waiting for their first occurrence
    // The report's lines are its innermost group's footers (a layout that
    // prints one line per group of rows and hides its detail band).
    bool linesAreFooters = false;
    QDateTime m_startTime;
    int m_pageNo = 0;

    enum Phase { Start, Rows, End, Done } phase = Start;
    bool firstRow = true;
    std::vector<FitItem> keepBuffer;
    std::vector<size_t> keepStack;
};

} // namespace romaneio::report
