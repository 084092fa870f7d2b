#pragma once
// The report viewer: shows one page of a run at a time in a scroll box, with
// page navigation and zoom. The report's PrintToDevices starts a run into the
// viewer; pages are made as the viewer asks for them, so the first page shows
// at once whatever the report's length. Print sends the pages of this run to
// the printer without running the report again.

#include "romaneio/report/outline.h"

#include <QWidget>
#include <memory>
#include <vector>

class QScrollArea;
class QScrollBar;

namespace romaneio::report {

class Report;
class PageStore;

enum ZoomSetting { zsWholePage, zsPageWidth, zsPercentage };

// A text found on a page: which piece of which placed band (and which memo
// line, or -1).
struct TextMatch
{
    int page = 0;
    int band = -1;
    int piece = -1;
    int line = -1;
    bool operator==(const TextMatch &o) const
    {
        return page == o.page && band == o.band && piece == o.piece && line == o.line;
    }
};

class Viewer : public QWidget
{
    Q_OBJECT
public:
    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    Report *report() const;
    void setReport(Report *report);   // attaches the viewer to the report

    // Starts a new run of the report and shows its first page.
    void startRun();
    bool hasRun() const;

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int page);   // from 1; clamped to the report's pages

    ZoomSetting zoomSetting() const;
    void setZoomSetting(ZoomSetting z);
    // The zoom in effect, in percent; setting it leaves the fitted settings.
    int zoomPercentage() const;
    void setZoomPercentage(int percent);

    int absolutePageNo() const;   // 0 before a run
    // Pages made so far; all of them once the last page was reached.
    int pageCount() const;
    bool pageCountKnown() const;
    QString status() const;
    // The report's groups found in the pages made so far.
    const Outline &outline() const;
    // Makes up to `count` more pages without leaving the page shown (to fill
    // the outline while the user reads); false once every page is made.
    bool makeMorePages(int count);

    // Search. Texts are compared as they print; loose folds case and
    // accents ("acao" finds "AÇÃO"). matchesOn makes the page when needed and
    // returns its matches in reading order (none past the last page).
    static QString foldForSearch(const QString &text);
    std::vector<TextMatch> matchesOn(int page, const QString &needle, bool loose);
    // Shows the match's page with the match marked; a default match clears
    // the mark.
    void showMatch(const TextMatch &match);
    TextMatch shownMatch() const;

    // Prints the run's pages through the report's printer settings.
    void print();

    QScrollArea *scrollBox() const;
    QScrollBar *verticalBar() const;
    QScrollBar *horizontalBar() const;
    // Height of the scroll box's visible area.
    int clientHeight() const;

    PageStore *pageStore() const;

signals:
    void pageChanged();
    void statusChanged();
    // New entries at the end of outline().
    void outlineGrown();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend class ViewerPage;
    void showPage(int page);
    void applyZoom();
    void setStatus(const QString &s);
    void updateStatus();
    void afterMaking();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::report
