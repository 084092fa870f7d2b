#pragma once
// TF_Preview: a report on screen, maximised and modal, with page navigation,
// the page box, the zoom box, a status line, printing and closing, all also
// reachable by keyboard. Created per use by its caller, shown through
// Execute(report), released by the caller when Execute returns.
//
// The report is generated into the viewer the first time the page box gets
// the focus in a showing, which happens as the window opens; pages after the
// first are made as they are asked for.
//
// The outline: the report's groups as a tree beside the pages, shown by its
// tool button (remembered between showings). It fills in as pages are made:
// while it is shown, the pages after the one read are made a few at a time
// whenever the window is idle.
//
// Search: Ctrl+F opens the bar; Enter or F3 finds the next match through the
// whole report (making pages as needed, a few at a time, so the window stays
// responsive), Shift+Enter or Shift+F3 the previous; Esc stops a search under
// way, then closes the bar. The count of matches shows once every page has
// been looked at.
//
// Its controls are its own, each with an object name by which a test can
// find it.

#include <QDialog>
#include <memory>

class QString;

namespace romaneio::report {
class Report;
}

namespace romaneio::forms {

class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // Attaches the report to the viewer and shows the window modally;
    // returns when the window closes.
    void Execute(report::Report &report);

    // Whether the report was generated into the viewer in this showing.
    bool executed() const;

    // The page shown, from 1; 0 before the report is generated.
    int currentPage() const;
    // The pages made so far (all of them once the last one was asked for).
    int pageCount() const;

    // Shows or hides the outline, as its tool button does (and remembered
    // the same way).
    void setOutlineShown(bool shown);
    // The entries the outline holds so far, at every level.
    int outlineEntries() const;

    // Opens the search bar with text in it and looks for the next (backward:
    // the previous) match, as Enter in the bar does.
    void findText(const QString &text, bool backward = false);
    // Whether a search is looking through pages.
    bool searching() const;

signals:
    // Another page is shown (currentPage() says which).
    void pageChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslateUi();

    struct Private;
    std::unique_ptr<Private> d;
};

// The preview window while one is open through TF_Print_Form5::Preview or
// the packing-list form; null otherwise.
extern TF_Preview *F_Preview;

// Makes Report::print() on the "Screen" device open TF_Preview, and shows
// the progress of printing and of writing a PDF in a dialog with Cancel
// (while the program shows windows; a command-line run keeps it to stderr).
void installScreenPreview();

} // namespace romaneio::forms
