#pragma once
// The pages of one run, for a viewer: made on demand, forward only, each
// page's plan written to a temporary file as it is made and read back when
// asked for again (a few recent pages stay in memory). Events therefore run
// once per occurrence whatever order pages are asked in, and memory stays
// the same whatever the report's length.

#include "romaneio/report/pagination.h"

#include <functional>
#include <memory>

namespace romaneio::report {

class PageStore
{
public:
    explicit PageStore(Report &report);
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    // Makes pages up to n (from 1) if needed. Returns the plan of page n, or
    // of the last page when the report has fewer; the reference is valid
    // until the next call.
    const PagePlan &page(int n);
    // Makes every page.
    void finish();
    int pagesMade() const;
    bool complete() const;
    const std::vector<QImage> &images() const;
    // The outline of the pages made so far.
    const Outline &outline() const;

    // Called before each page is made (page number), e.g. for a status line.
    std::function<void(int)> onMakingPage;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::report
