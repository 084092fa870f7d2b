#pragma once
// The preview's text search: where the last match was found, which page is
// looked at next and how many matches each page holds. A search runs from a
// timer, a few pages at a time (making them as it goes), so that the window
// answers keys between two steps; after it finds a match it goes on counting
// every match of the report in the same way. What it is doing shows in the
// search bar's state label.

#include <QString>
#include <QTimer>
#include <memory>

class QLabel;
class QWidget;

namespace romaneio::report {
class Viewer;
}

namespace romaneio::forms::detail {

class PreviewSearch
{
public:
    // window: the preview; a search stops when it is no longer shown.
    PreviewSearch(QWidget &window, report::Viewer &viewer, QLabel &state);
    ~PreviewSearch();

    // Shows the match after (backward: before) the one marked, or the first
    // one after the page shown, going round past the last page once. Another
    // needle or another `loose` starts over: the marked match is dropped and
    // the count begins again. Asking the way already being looked is ignored.
    // loose: accents and case ignored.
    void find(const QString &needle, bool loose, bool backward);
    // Whether pages are being looked through for the next match.
    bool searching() const;
    // Ends the looking and the counting, and says so.
    void stop();
    // Writes the state again, in the language now in use.
    void retranslate();

private:
    struct State;

    void step();
    void searchStep();
    void countStep();
    void showState();
    void say(const QString &text);

    QWidget &m_window;
    report::Viewer &m_viewer;
    QLabel &m_label;
    std::unique_ptr<State> m_state;   // none until the first search
    QTimer m_timer;
};

} // namespace romaneio::forms::detail
