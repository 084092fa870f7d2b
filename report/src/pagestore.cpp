/*
 * Makes a report's pages on demand and stores them in a temporary file, so that an earlier page
 * can be shown again without a new run. A request drives the generator forward up to the wanted
 * page, appending each plan to the file and its start to the offsets. Pages made before are read
 * back from there, with a small cache in front.
 */
#include "romaneio/report/pagestore.h"

#include "romaneio/report/report.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>
#include <deque>

namespace romaneio::report {

namespace {
constexpr size_t kCachedPages = 4;
}

struct PageStore::Private
{
    explicit Private(Report &r) : gen(r) {}

    Generator gen;
    QTemporaryFile file;
    std::vector<qint64> offsets;   // page n is at offsets[n - 1]
    std::deque<PagePlan> cache;    // most recent first
    bool failed = false;           // generation stopped by an error
    bool making = false;           // inside the generation loop

    const PagePlan *cached(int n) const
    {
        for (const PagePlan &p : cache)
            if (p.pageNo == n)
                return &p;
        return nullptr;
    }

    // Drops the plan kept longest ago, even if it was just read. Other deque elements stay put, so
    // a reference from page() holds until the fourth keep after its own.
    const PagePlan &keep(PagePlan &&plan)
    {
        cache.push_front(std::move(plan));
        if (cache.size() > kCachedPages)
            cache.pop_back();
        return cache.front();
    }
};

PageStore::PageStore(Report &report) : d(std::make_unique<Private>(report))
{
    d->file.setFileTemplate(QDir::tempPath() + QStringLiteral("/romaneio-pages-XXXXXX"));
    if (!d->file.open())
        throw ReportError(QStringLiteral("Não foi possível criar o arquivo temporário das páginas: %1").arg(d->file.errorString()));
}

PageStore::~PageStore() = default;

const PagePlan &PageStore::page(int n)
{
    n = std::max(1, n);
    if (const PagePlan *p = d->cached(n))
        return *p;
    // Asked again from inside onMakingPage (a repaint while the status line
    // is updated): only the pages already made are handed out.
    const bool reentered = d->making;
    d->making = true;
    // Puts back the value found on entry, not false: a nested call must not clear the outer call's
    // flag, and a throw must not leave it set.
    struct Leave
    {
        Private *p;
        bool was;
        ~Leave() { p->making = was; }
    } leave{d.get(), reentered};
    while (!reentered && int(d->offsets.size()) < n && !d->gen.done() && !d->failed) {
        if (onMakingPage)
            onMakingPage(int(d->offsets.size()) + 1);
        PagePlan plan;
        try {
            if (!d->gen.nextPage(plan))
                break;
        } catch (...) {
            // The run cannot go on from a half-made page: the pages made so
            // far stay viewable, nothing more is made.
            d->failed = true;
            throw;
        }
        // Reading an older page moves the file position, so each plan is appended from the end.
        d->file.seek(d->file.size());
        d->offsets.push_back(d->file.pos());
        QDataStream out(&d->file);
        out << plan;
        if (out.status() != QDataStream::Ok)
            throw ReportError(QStringLiteral("Não foi possível guardar a página %1 no arquivo temporário.").arg(plan.pageNo));
        // With 2 pages made, page(5) writes 3, 4 and 5 but caches only 5.
        if (int(d->offsets.size()) == n)
            return d->keep(std::move(plan));
    }
    if (d->offsets.empty())
        throw ReportError(QStringLiteral("O relatório não pôde ser gerado."));
    // Past the end means the last page: of 3 pages, page(9) gives page 3.
    n = std::min(n, int(d->offsets.size()));
    if (const PagePlan *p = d->cached(n))
        return *p;
    PagePlan plan;
    d->file.seek(d->offsets[size_t(n - 1)]);
    QDataStream in(&d->file);
    in >> plan;
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("Não foi possível ler a página %1 do arquivo temporário.").arg(n));
    return d->keep(std::move(plan));
}

void PageStore::finish()
{
    // A number beyond any real run keeps the loop going until the generator is done.
    page(std::numeric_limits<int>::max());
}

int PageStore::pagesMade() const
{
    return int(d->offsets.size());
}

bool PageStore::complete() const
{
    return d->gen.done() || d->failed;
}

const std::vector<QImage> &PageStore::images() const
{
    return d->gen.images();
}

const Outline &PageStore::outline() const
{
    return d->gen.outline();
}

} // namespace romaneio::report
