// Finding a text through a report in the preview, page by page, and counting
// its matches, without ever holding the window for more than a few pages.

#include "preview_search.h"

#include "romaneio/forms/guard.h"
#include "romaneio/forms/tf_preview.h"
#include "romaneio/report/viewer.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <numeric>
#include <vector>

namespace romaneio::forms::detail {

namespace {
constexpr int kPagesPerStep = 20;   // pages looked at between two looks at the user's input
}

struct PreviewSearch::State
{
    QString needle;
    bool loose = true;
    // Looking for the next match.
    bool finding = false;
    bool backward = false;
    int page = 0;        // the next page to look at
    int startPage = 0;
    bool wrapped = false;
    // Counting every match, after a search found one.
    bool counting = false;
    std::vector<int> perPage;   // matches on each page counted so far
    long total = -1;            // once every page was counted
};

PreviewSearch::PreviewSearch(QWidget &window, report::Viewer &viewer, QLabel &state)
    : m_window(window), m_viewer(viewer), m_label(state)
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, guarded([this] { step(); }));
}

PreviewSearch::~PreviewSearch() = default;

bool PreviewSearch::searching() const
{
    return m_state && m_state->finding;
}

void PreviewSearch::find(const QString &needle, bool loose, bool backward)
{
    if (!m_state || m_state->needle != needle || m_state->loose != loose) {
        m_state = std::make_unique<State>();
        m_state->needle = needle;
        m_state->loose = loose;
        m_state->counting = true;
        m_viewer.showMatch({});
    }
    State &s = *m_state;
    if (s.finding && s.backward == backward)
        return;   // already looking that way
    const report::TextMatch current = m_viewer.shownMatch();
    const int page = current.page >= 1 ? current.page : std::max(1, m_viewer.absolutePageNo());
    // On the page shown: the match after (or before) the one marked.
    const std::vector<report::TextMatch> here = m_viewer.matchesOn(page, needle, loose);
    auto at = std::find(here.begin(), here.end(), current);
    const report::TextMatch *found = nullptr;
    if (at != here.end()) {
        if (!backward && at + 1 != here.end())
            found = &*(at + 1);
        else if (backward && at != here.begin())
            found = &*(at - 1);
    } else if (!here.empty() && current.page != page) {
        found = backward ? &here.back() : &here.front();
    }
    if (found) {
        m_viewer.showMatch(*found);
        s.finding = false;
        showState();
        if (s.counting)
            m_timer.start();
        return;
    }
    s.finding = true;
    s.backward = backward;
    s.startPage = page;
    s.page = backward ? page - 1 : page + 1;
    s.wrapped = false;
    showState();
    m_timer.start();
}

void PreviewSearch::step()
{
    if (!m_window.isVisible() || !m_state)
        m_timer.stop();
    else if (m_state->finding)
        searchStep();
    else if (m_state->counting)
        countStep();
    else
        m_timer.stop();
}

void PreviewSearch::searchStep()
{
    State &s = *m_state;
    report::Viewer &v = m_viewer;
    for (int k = 0; k < kPagesPerStep; ++k) {
        if (!s.backward && v.pageCountKnown() && s.page > v.pageCount()) {
            if (s.wrapped)
                break;
            s.page = 1;
            s.wrapped = true;
        }
        if (s.backward && s.page < 1) {
            if (!v.pageCountKnown()) {
                v.makeMorePages(kPagesPerStep);   // the last page first
                return;
            }
            if (s.wrapped)
                break;
            s.page = v.pageCount();
            s.wrapped = true;
        }
        const std::vector<report::TextMatch> m = v.matchesOn(s.page, s.needle, s.loose);
        if (!m.empty()) {
            v.showMatch(s.backward ? m.back() : m.front());
            s.finding = false;
            showState();
            return;
        }
        if (s.wrapped && s.page == s.startPage)
            break;
        s.page += s.backward ? -1 : 1;
        if (!s.backward && !v.pageCountKnown() && s.page > v.pageCount() + 1)
            s.page = v.pageCount() + 1;
    }
    if (s.wrapped && (s.page == s.startPage || s.page < 1 || (v.pageCountKnown() && s.page > v.pageCount()))) {
        s.finding = false;
        s.counting = false;
        s.total = 0;
        v.showMatch({});
    }
    showState();
}

void PreviewSearch::countStep()
{
    State &s = *m_state;
    report::Viewer &v = m_viewer;
    for (int k = 0; k < kPagesPerStep; ++k) {
        const int page = int(s.perPage.size()) + 1;
        if (v.pageCountKnown() && page > v.pageCount()) {
            s.counting = false;
            s.total = std::accumulate(s.perPage.begin(), s.perPage.end(), 0L);
            break;
        }
        s.perPage.push_back(int(v.matchesOn(page, s.needle, s.loose).size()));
    }
    showState();
}

void PreviewSearch::stop()
{
    m_timer.stop();
    if (m_state) {
        m_state->finding = false;
        m_state->counting = false;
    }
    say(TF_Preview::tr("Busca interrompida."));
}

// The label takes what room the bar has left: a long needle is cut at its
// edge, and the whole text is its tool tip.
void PreviewSearch::say(const QString &text)
{
    m_label.setText(text);
    m_label.setToolTip(text);
}

void PreviewSearch::retranslate()
{
    if (m_state)
        showState();
}

void PreviewSearch::showState()
{
    const State &s = *m_state;
    const report::TextMatch m = m_viewer.shownMatch();
    if (s.finding) {
        say(TF_Preview::tr("Procurando \"%1\"... página %2").arg(s.needle).arg(s.page));
    } else if (s.total == 0 || m.page < 1) {
        say(TF_Preview::tr("Nenhuma ocorrência de \"%1\".").arg(s.needle));
    } else if (s.total > 0 && int(s.perPage.size()) >= m.page) {
        const std::vector<report::TextMatch> here = m_viewer.matchesOn(m.page, s.needle, s.loose);
        const long before = std::accumulate(s.perPage.begin(), s.perPage.begin() + (m.page - 1), 0L);
        const long index = long(std::find(here.begin(), here.end(), m) - here.begin());
        say(TF_Preview::tr("Ocorrência %1 de %2").arg(before + index + 1).arg(s.total));
    } else {
        say(TF_Preview::tr("Ocorrência na página %1 (contando...)").arg(m.page));
    }
}

} // namespace romaneio::forms::detail
