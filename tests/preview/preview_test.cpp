// The preview window, driven by keys and clicks on the offscreen platform,
// over a synthetic five-page report fed from memory.
#include "romaneio/forms/tf_preview.h"
#include "romaneio/forms/tf_print_form5.h"
#include "romaneio/forms/tnumedit.h"
#include "romaneio/report/datacursor.h"
#include "romaneio/report/report.h"
#include "romaneio/report/viewer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>
#include <QDir>
#include <QProgressDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include "modal_windows.h"

using namespace romaneio;
using romaneio::forms::TF_Preview;

namespace {

// Five lots (or as many as asked), each on its own page, twelve rows per lot.
struct FivePages
{
    // The rows go in lot by lot, so the LOTE value changes once per lot and the group breaks
    // exactly there. The default of 5 lots gives 5 × 12 = 60 rows; the tests that count row events
    // rely on these numbers.
    explicit FivePages(int lots = 5)
    {
        cursor.setFields({QStringLiteral("LOTE"), QStringLiteral("PRODUTO"), QStringLiteral("PESO")});
        // PESO grows by 10.5 a row, so row 12 of a lot weighs 10.5 × 12 = 126, which the printing
        // test looks for as "126,000".
        for (int lot = 1; lot <= lots; ++lot)
            for (int i = 1; i <= 12; ++i)
                cursor.addRow({QStringLiteral("LOTE-%1").arg(lot), QStringLiteral("PRODUTO %1.%2").arg(lot).arg(i), 10.5 * i});
        report.setDataCursor(&cursor);
        report.pageHeader().setHeight(12);
        report.pageHeader().addLabel(QStringLiteral("Titulo"), QStringLiteral("Romaneio de teste"), 0, 0, 100);
        report.pageFooter().setHeight(8);
        report.pageFooter().add<report::SystemVariable>(QStringLiteral("Pagina"), report::SystemVariable::Variable::PageNumber,
                                                        QStringLiteral("Pagina %1"))->setGeometry(150, 1, 40, 5);
        report::Group &g = report.addGroup(QStringLiteral("Lote"), QStringLiteral("LOTE"));
        // A new page per lot makes page number and lot number the same, as long as a lot's twelve
        // rows fit one page. Tests use this to tell where a search or an outline entry must lead:
        // LOTE-4 means page 4.
        g.setNewPage(true);
        g.header().setHeight(8);
        g.header().addField(QStringLiteral("Lote"), QStringLiteral("LOTE"), {}, 0, 0, 60);
        report.detail().setHeight(6);
        report.detail().addField(QStringLiteral("Produto"), QStringLiteral("PRODUTO"), {}, 0, 0, 80);
        report.detail().addField(QStringLiteral("Peso"), QStringLiteral("PESO"), QStringLiteral("#,0.000;-#,0.000"), 90, 0, 30,
                                 4.5, report::Align::Right);
        // These two counters show whether the report was generated again: runs counts starts of
        // the report, details counts detail rows printed. Both hooks capture this, so the object
        // must stay where it was built and not be copied.
        report.beforePrint = [this] { ++runs; };
        report.detail().beforePrint = [this] { ++details; };
        report.setDeviceType(QStringLiteral("Screen"));
    }
    // The cursor is declared before the report that is given its address, so it is destroyed after
    // the report.
    report::MemoryCursor cursor;
    report::Report report;
    int runs = 0;
    int details = 0;
};

// One of the window's controls, found by its object name.
template <typename W>
W *control(const TF_Preview &window, const char *name)
{
    // A wrong name fails here with the name in the message, and the caller still gets the null
    // pointer.
    W *w = window.findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each test gets its own report and its own preview window, and does its work in a body passed to
// run(), because Execute does not return while the window is open.
class Preview : public ::testing::Test
{
protected:
    // Number texts depend on the default locale: with the Brazilian one the decimal sign is a
    // comma, as "126,000" expects. The setting is process-wide and is made again before each test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Opens the window through Execute and runs `body` inside its modal loop,
    // once the report was generated into it; closes it afterwards if the body
    // did not. Returns whether Execute returned.
    bool run(const std::function<void()> &body)
    {
        bool returned = false;
        // The timer is queued before Execute and so fires inside its event loop. The body starts
        // once page 1 is shown and the page box has the focus, since key() sends to whichever
        // widget has the focus.
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.executed() && viewer()->absolutePageNo() == 1; }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pageBox(); }, 2000));
            // An ASSERT that fails in the body returns from the body alone, so the close below
            // still happens and Execute can end.
            body();
            if (window.isVisible())
                window.close();
        });
        // The limit is well above the 5 and 2 second waits above. The timer has the window as its
        // context, so it is dropped when the window is destroyed before it fires.
        QTimer::singleShot(30000, &window, [&] { window.close(); });   // never hang the suite
        window.Execute(data.report);
        returned = true;
        return returned;
    }

    // Sends the key where a keyboard would, to the focused widget. That makes the focus part of
    // what is tested, and it needs some widget to have it. Tests that must not depend on the focus
    // call QTest::keyClick with a widget instead.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }

    // Scroll checks read this bar: value 0 is the top of the page and maximum() its bottom. A
    // maximum of 0 means the page fits the height.
    QScrollBar *vbar() const { return viewer()->verticalBar(); }

    report::Viewer *viewer() const { return control<report::Viewer>(window, "ppViewer1"); }
    forms::TNumEdit *pageBox() const { return control<forms::TNumEdit>(window, "NumEdit1"); }
    QComboBox *zoomBox() const { return control<QComboBox>(window, "cbZoom"); }
    QLabel *statusLine() const { return control<QLabel>(window, "L_Status"); }
    QToolButton *button(const char *name) const { return control<QToolButton>(window, name); }
    QTreeView *outline() const { return control<QTreeView>(window, "TV_Indice"); }
    // Top-level entries are the lots, counted from 0, so row 3 is LOTE-4 on page 4.
    QModelIndex outlineEntry(int row) const { return outline()->model()->index(row, 0); }
    QWidget *searchBar() const { return control<QWidget>(window, "Panel5"); }
    QLineEdit *searchBox() const { return control<QLineEdit>(window, "E_Busca"); }
    QCheckBox *ignoreAccents() const { return control<QCheckBox>(window, "cbSemAcentos"); }
    QLabel *searchState() const { return control<QLabel>(window, "L_Busca"); }

    // The window is declared after the report data and so is destroyed first, while the report
    // still exists.
    FivePages data;
    TF_Preview window;
};

} // namespace

TEST_F(Preview, OpensAtPageWidthOnTheFirstPageWithTheStatusShown)
{
    run([&] {
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(viewer()->zoomSetting(), report::zsPageWidth);
        EXPECT_EQ(pageBox()->value(), 1.0);
        EXPECT_EQ(QApplication::focusWidget(), pageBox());
        EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("Largura da Página"));
        // The status line has to repeat the viewer's own text; the next check keeps two empty
        // texts from passing as equal.
        EXPECT_EQ(statusLine()->text(), viewer()->status());
        EXPECT_FALSE(statusLine()->text().isEmpty());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        // The page fills the width and must be scrolled to see its bottom.
        EXPECT_GT(vbar()->maximum(), 0);
        EXPECT_EQ(viewer()->horizontalBar()->maximum(), 0);
    });
    // Checked after the window has closed, so a second start of the report at any time while it
    // was open would count too.
    EXPECT_EQ(data.runs, 1);
    // Page 1 holds twelve rows; finding where it ends may read the next
    // page's first row, but no further.
    EXPECT_LE(data.details, 13) << "only the first page was made";
}

TEST_F(Preview, TypedPageAndEnterGoesThereAndKeepsTheFocus)
{
    run([&] {
        // The box holds "1" when the typing starts, and the typed digit has to replace it: the
        // result must be page 3, not 13 or 31.
        QTest::keyClicks(pageBox(), QStringLiteral("3"));
        key(Qt::Key_Return);
        EXPECT_EQ(viewer()->absolutePageNo(), 3);
        EXPECT_EQ(QApplication::focusWidget(), pageBox());
        EXPECT_EQ(pageBox()->value(), 3.0);
        // The text is selected again after the jump, so the next digit typed replaces the old
        // number instead of joining it.
        EXPECT_EQ(pageBox()->selectedText(), pageBox()->text());
        // Past the end: the last page.
        QTest::keyClicks(pageBox(), QStringLiteral("9"));
        // Key_Enter is the keypad's key and Key_Return the main one; both must work. Page 9 of 5
        // ends on page 5, and the box is corrected to the page really shown.
        key(Qt::Key_Enter);
        EXPECT_EQ(viewer()->absolutePageNo(), 5);
        EXPECT_EQ(pageBox()->value(), 5.0);
    });
}

// One entry of the zoom list, reached by a number of Down presses from the entry the window opens
// with, and what the viewer must then be set to.
struct ZoomCase
{
    // Becomes the end of the test's name, so it is limited to letters, digits and underscores.
    const char *name;
    int downs;                 // Down presses from "Largura da Página"
    report::ZoomSetting setting;
    int percent;               // 0: fitted, not checked
};

// Preview already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PreviewZoom : public Preview, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P(PreviewZoom, ZoomBoxSetsTheViewerAndGivesTheFocusBack)
{
    const ZoomCase &c = GetParam();
    run([&] {
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), zoomBox());
        // The presses go straight to the list and not through key(), because choosing an entry
        // gives the focus back to the page box. For "fifty" that is five presses, with the fifth
        // landing on 50%.
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(zoomBox(), Qt::Key_Down);
        EXPECT_EQ(viewer()->zoomSetting(), c.setting);
        // A fitted zoom has a percentage that depends on the window's size, so those cases carry 0
        // and skip this check.
        if (c.percent) {
            EXPECT_EQ(viewer()->zoomPercentage(), c.percent);
        }
        EXPECT_EQ(QApplication::focusWidget(), pageBox());
    });
}

INSTANTIATE_TEST_SUITE_P(Items, PreviewZoom,
                         ::testing::Values(ZoomCase{"whole_page", 1, report::zsWholePage, 0},
                                           ZoomCase{"normal_size", 2, report::zsPercentage, 100},
                                           ZoomCase{"ten", 3, report::zsPercentage, 10},
                                           ZoomCase{"fifty", 5, report::zsPercentage, 50},
                                           ZoomCase{"one_fifty", 8, report::zsPercentage, 150}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Preview, WholePageShowsTheWholePage)
{
    run([&] {
        key(Qt::Key_Z, Qt::ControlModifier);
        // One Down leads from page width to whole page, the same step as the "whole_page" case.
        // With nothing left to scroll in either direction, the page is entirely in view.
        QTest::keyClick(zoomBox(), Qt::Key_Down);
        EXPECT_EQ(vbar()->maximum(), 0);
        EXPECT_EQ(viewer()->horizontalBar()->maximum(), 0);
    });
}

TEST_F(Preview, PageDownAndPageUpCrossPagesAtTheEdges)
{
    run([&] {
        // Page Up and Page Down move by ten of these steps, so the expected positions are worked
        // out from the bar and hold for whatever size the screen gives the window.
        const int step = vbar()->singleStep();
        key(Qt::Key_PageDown);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        // The move stops at the bottom when less than ten steps remain. With a step of 20 and a
        // maximum of 150, for instance, it lands on 150 and not 200, and the page does not turn in
        // that same press.
        EXPECT_EQ(vbar()->value(), std::min(10 * step, vbar()->maximum()));
        key(Qt::Key_End);   // bottom of the page, no page change
        EXPECT_EQ(vbar()->value(), vbar()->maximum());
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        key(Qt::Key_PageDown);   // at the bottom: next page, from its top
        EXPECT_EQ(viewer()->absolutePageNo(), 2);
        EXPECT_EQ(vbar()->value(), 0);
        EXPECT_EQ(pageBox()->value(), 2.0);
        key(Qt::Key_PageUp);     // at the top: previous page, at its bottom
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(vbar()->value(), vbar()->maximum());
        key(Qt::Key_PageUp);     // inside the page: scrolls up 10 increments
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        // The same limit upwards: from the bottom the bar goes back ten steps, or to 0 on a page
        // shorter than that.
        EXPECT_EQ(vbar()->value(), std::max(0, vbar()->maximum() - 10 * step));
        key(Qt::Key_Home);
        EXPECT_EQ(vbar()->value(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(vbar()->value(), step);
        key(Qt::Key_Up);
        EXPECT_EQ(vbar()->value(), 0);
        key(Qt::Key_PageUp);     // top of the first page: nowhere to go
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(vbar()->value(), 0);
    });
}

TEST_F(Preview, CtrlHomeAndCtrlEndGoToTheFirstAndLastPage)
{
    run([&] {
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer()->absolutePageNo(), 5);
        EXPECT_EQ(pageBox()->value(), 5.0);
        // Reaching the last page is what makes the total known, so the status can now say "5 de
        // 5".
        EXPECT_TRUE(viewer()->pageCountKnown());
        EXPECT_TRUE(statusLine()->text().contains(QStringLiteral("5 de 5"))) << statusLine()->text().toStdString();
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        // Shift added to Ctrl+End must not count as Ctrl+End: the page stays and the bar goes to
        // its bottom, which also gives the Shift+Home below something to undo.
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);   // only scrolls
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(vbar()->value(), vbar()->maximum());
        key(Qt::Key_Home, Qt::ShiftModifier);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(vbar()->value(), 0);
    });
    // Going back and forth ran each row's events once.
    EXPECT_EQ(data.details, 60);
    EXPECT_EQ(data.runs, 1);
}

// The four buttons are next (5), previous (4), last (6) and first (3). The clicks lead from page 1
// to 3, back to 2, on to 5 and back to 1, so a swapped pair would show.
TEST_F(Preview, ButtonsPageThroughTheReport)
{
    run([&] {
        QTest::mouseClick(button("SpeedButton5"), Qt::LeftButton);
        QTest::mouseClick(button("SpeedButton5"), Qt::LeftButton);
        EXPECT_EQ(viewer()->absolutePageNo(), 3);
        QTest::mouseClick(button("SpeedButton4"), Qt::LeftButton);
        EXPECT_EQ(viewer()->absolutePageNo(), 2);
        QTest::mouseClick(button("SpeedButton6"), Qt::LeftButton);
        EXPECT_EQ(viewer()->absolutePageNo(), 5);
        QTest::mouseClick(button("SpeedButton3"), Qt::LeftButton);
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        EXPECT_EQ(pageBox()->value(), 1.0);
    });
}

TEST_F(Preview, EscClosesTheWindowAndExecuteReturns)
{
    bool visibleAfterEsc = true;
    const bool returned = run([&] {
        key(Qt::Key_Escape);
        // Read inside the body, because run() closes a window that is still open and a later look
        // could not tell who closed it.
        visibleAfterEsc = window.isVisible();
    });
    EXPECT_TRUE(returned);
    EXPECT_FALSE(visibleAfterEsc);
    EXPECT_EQ(viewer()->report(), nullptr) << "the viewer lets go of the report";
}

TEST_F(Preview, CtrlGAndCtrlZMoveTheFocus)
{
    run([&] {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), zoomBox());
        key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), pageBox());
        // Visiting the zoom list and leaving it without a choice must not change the zoom.
        EXPECT_EQ(viewer()->zoomSetting(), report::zsPageWidth);
    });
}

// Ctrl+Z goes to the zoom list from the find box too, once the box has
// something its own undo could take back.
TEST_F(Preview, CtrlZInTheFindBoxGoesToTheZoomListAndKeepsTheText)
{
    run([&] {
        key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), searchBox());
        QTest::keyClicks(searchBox(), QStringLiteral("lote"));
        // Makes sure the box really has an undo that competes for the key; without one the test
        // would prove nothing.
        ASSERT_TRUE(searchBox()->isUndoAvailable());
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), zoomBox());
        EXPECT_EQ(searchBox()->text(), QStringLiteral("lote"));
    });
}

TEST_F(Preview, EscInTheOpenZoomListClosesOnlyTheList)
{
    // The three results are noted as they happen and checked after the window is gone. They start
    // as false, so a body that stops early at its ASSERT fails these checks too.
    bool listOpened = false, listClosed = false, windowStayed = false;
    run([&] {
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), zoomBox());
        key(Qt::Key_Down, Qt::AltModifier);
        listOpened = QTest::qWaitFor([&] { return zoomBox()->view()->isVisible(); }, 2000);
        // As a desktop delivers it: to the window that has the keyboard's
        // focus, the preview (a drop-down list never takes it).
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        listClosed = QTest::qWaitFor([&] { return !zoomBox()->view()->isVisible(); }, 2000);
        // Taken before the second Esc below, which is meant to close the window.
        windowStayed = window.isVisible();
        // The offscreen platform does not hand the activation back by itself.
        window.windowHandle()->requestActivate();
        // The next Esc goes through the focused widget, so the window has to be active again
        // first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));
        EXPECT_EQ(QApplication::focusWidget(), zoomBox());
        EXPECT_EQ(zoomBox()->currentText(), QStringLiteral("Largura da Página"));
        // With the list closed, Esc closes the window again.
        key(Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(listOpened);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(windowStayed);
}

TEST_F(Preview, CtrlPPrintsThePagesWithoutRunningTheReportAgain)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // A print dialog would open its own modal loop and wait for an answer that nobody gives. The
    // file output set below makes the result readable for the test.
    data.report.setShowPrintDialog(false);
    data.report.printer().setOutputFormat(QPrinter::PdfFormat);
    data.report.printer().setOutputFileName(pdf);
    run([&] {
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), pageBox());
    });
    // Printing has to make pages 2 to 5, which were not shown yet, but must reuse page 1: one
    // start and 5 × 12 = 60 rows in total.
    EXPECT_EQ(data.runs, 1);
    EXPECT_EQ(data.details, 60);
    QProcess p;
    // The external pdftotext has to be installed; "-" makes it write to standard output. If it
    // cannot be started, the wait returns false and the ASSERT ends the test.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    EXPECT_EQ(text.count(u'\f'), 5);
    for (const char *s : {"LOTE-1", "LOTE-5", "PRODUTO 5.12", "126,000", "Pagina 5"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s;
}

TEST_F(Preview, PrintFormPreviewHoldsTheWindowWhileOpenAndReleasesIt)
{
    forms::TF_Print_Form5 form;
    TF_Preview *during = nullptr;
    // Queued before the blocking call to Preview. The window does not exist yet at that point, so
    // the wait also covers the time while F_Preview is null.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return forms::F_Preview && forms::F_Preview->executed(); }, 5000));
        during = forms::F_Preview;
        if (during) {
            EXPECT_EQ(control<report::Viewer>(*during, "ppViewer1")->absolutePageNo(), 1);
            QTest::keyClick(during, Qt::Key_Escape);
        }
    });
    form.Preview(&form, data.report);
    // The pointer is only compared here and not followed, since the window it named has been
    // closed.
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(forms::F_Preview, nullptr);
}

TEST_F(Preview, LastPageOfALongReportKeepsTheStatusLineGoing)
{
    // A local report, destroyed before the fixture's window. This works because the viewer lets go
    // of its report when the window closes.
    FivePages longer(80);
    QStringList statuses;
    // Records the text of the visible label, not just the signal, so the test shows that the user
    // saw the progress while the pages were made.
    QObject::connect(viewer(), &report::Viewer::statusChanged, &window,
                     [&] { statuses << statusLine()->text(); });
    // run() opens the fixture's own report, so this longer one needs its own timer and its own
    // closing of the window.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->absolutePageNo() == 1; }, 5000));
        QTest::keyClick(pageBox(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer()->absolutePageNo(), 80);
        EXPECT_EQ(pageBox()->value(), 80.0);
        window.close();
    });
    window.Execute(longer.report);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Gerando página 50 ..."))) << statuses.join(u',').toStdString();
    EXPECT_EQ(statuses.last(), QStringLiteral("Página 80 de 80"));
    EXPECT_EQ(longer.details, 80 * 12);
}

TEST_F(Preview, PrintOnTheScreenDeviceOpensThePreviewWindow)
{
    // Installs a process-wide hook that print() uses for the "Screen" device. It is cleared after
    // printing so that it does not reach the tests that follow.
    forms::installScreenPreview();
    int shownPages = 0;
    // The window driven here is one that print() creates, not the fixture's, so it is reached
    // through F_Preview. Its exit button has to be clicked for print() to return.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return forms::F_Preview && forms::F_Preview->executed(); }, 5000));

        if (TF_Preview *w = forms::F_Preview) {
            QTest::mouseClick(control<QToolButton>(*w, "SpeedButton6"), Qt::LeftButton);
            shownPages = control<report::Viewer>(*w, "ppViewer1")->absolutePageNo();
            QTest::mouseClick(control<QToolButton>(*w, "B_Sair"), Qt::LeftButton);
        }
    });
    data.report.print();
    report::Report::setScreenPreview({});
    EXPECT_EQ(shownPages, 5);
    EXPECT_EQ(forms::F_Preview, nullptr);
}

TEST_F(Preview, StatusLineGivesThePageCountOnceKnownAndAnEllipsisBefore)
{
    run([&] {
        // The total is unknown while later pages are still to be made. Once the last page was
        // reached it stays known, also after going back to page 1.
        EXPECT_EQ(statusLine()->text(), QStringLiteral("Página 1 de …"));
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(statusLine()->text(), QStringLiteral("Página 5 de 5"));
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(statusLine()->text(), QStringLiteral("Página 1 de 5"));
    });
}

// A held Esc sends one press, then repeats until it is released: the first
// closes the preview, the repeats must not close the window behind it.
TEST_F(Preview, AHeldEscClosesThePreviewOnlyAndAFreshOneTheWindowBehind)
{
    QDialog behind;
    behind.setObjectName(QStringLiteral("Filtros"));
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    // Builds the key events by hand, because they need the auto-repeat flag. They go to the
    // focused widget or else to the active window, and are dropped when there is neither.
    const auto esc = [](QEvent::Type type, bool repeat) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!target)
            return;
        QKeyEvent e(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &e);
    };
    run([&] { key(Qt::Key_Escape); });
    EXPECT_FALSE(window.isVisible());
    behind.activateWindow();
    // A held key can arrive as pairs of release and press, both marked as repeats. Five such pairs
    // stand for a key that is still down.
    for (int i = 0; i < 5; ++i) {
        esc(QEvent::KeyRelease, true);
        esc(QEvent::KeyPress, true);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(behind.isVisible()) << "the repeats of the held Esc closed the window behind";
    // The real release, without the repeat flag, ends the held key. After it the next press counts
    // as a new one and may close the dialog.
    esc(QEvent::KeyRelease, false);
    QCoreApplication::processEvents();
    QTest::keyClick(&behind, Qt::Key_Escape);
    EXPECT_FALSE(behind.isVisible()) << "a fresh Esc closes the window behind";
}

// Writing a long PDF shows its progress; Cancel stops it and leaves no file.
TEST_F(Preview, CancelOnALongPdfLeavesNoFile)
{
    forms::installScreenPreview();
    QWidget form;
    form.show();
    // 300 pages make the job long enough for the progress window to appear and be cancelled before
    // the end.
    FivePages longer(300);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("longo.pdf"));
    longer.report.setDeviceType(QStringLiteral("PDFFile"));
    longer.report.setTextFileName(pdf);
    QString label;
    const QStringList seen = romaneio::test::whileModals([&] { longer.report.print(); },
                                                         [&](QWidget *w) {
                                                             auto *p = qobject_cast<QProgressDialog *>(w);
                                                             // This ASSERT leaves only the lambda and not the
                                                             // test; it keeps the lines below from using a null
                                                             // dialog.
                                                             ASSERT_NE(p, nullptr);
                                                             label = p->labelText();
                                                             p->cancel();
                                                         });
    // Both hooks are process-wide, so they are cleared before the checks, where a failure could no
    // longer skip it.
    report::Report::setScreenPreview({});
    report::Report::setProgressFactory({});
    EXPECT_EQ(seen, QStringList{QStringLiteral("ReportProgress")});
    EXPECT_TRUE(label.startsWith(QStringLiteral("Página "))) << label.toStdString();
    EXPECT_TRUE(longer.report.cancelled());
    EXPECT_LT(longer.runs, 2);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no PDF and no temporary file";
}

// The outline lists the lots as pages are made, made in the background while
// it is shown, and takes the viewer to a lot's page on click or Enter.
TEST_F(Preview, OutlineFillsInAndGoesToTheGroupsPage)
{
    // Test mode comes first and is left last, after the stored key is removed. Removing the key
    // before the run makes the outline start hidden, whatever value was stored.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(QStringLiteral("preview/outline"));
    // Set before the window opens, because entries are made along with the pages. The caption is
    // read from the cursor's current row, which gives "LOTE-1" for the first lot.
    data.report.groups().front()->outlineCaption = [this] {
        return data.cursor.value(QStringLiteral("LOTE")).toString();
    };
    QStringList entries;
    run([&] {
        EXPECT_FALSE(outline()->isVisible()) << "hidden until asked for";
        EXPECT_LT(viewer()->pageCount(), 5) << "the first page shows before the others are made";
        QTest::mouseClick(button("B_Indice"), Qt::LeftButton);
        EXPECT_TRUE(outline()->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return outline()->model()->rowCount() == 5; }, 5000));
        for (int i = 0; i < outline()->model()->rowCount(); ++i)
            entries << outlineEntry(i).data().toString();
        EXPECT_EQ(viewer()->absolutePageNo(), 1) << "filling the outline does not turn the page";
        // An item view takes its mouse events on the viewport, so the click goes there, at the
        // middle of the entry's rectangle. Row 3 is LOTE-4, hence page 4.
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, outline()->visualRect(outlineEntry(3)).center());
        EXPECT_EQ(viewer()->absolutePageNo(), 4);
        EXPECT_EQ(pageBox()->value(), 4.0);
        outline()->setFocus();
        // Making an entry current is followed by Enter, and that has to lead to its page: row 1 is
        // LOTE-2 on page 2.
        outline()->setCurrentIndex(outlineEntry(1));
        QTest::keyClick(outline(), Qt::Key_Return);
        EXPECT_EQ(viewer()->absolutePageNo(), 2);
    });
    EXPECT_EQ(entries, (QStringList{"LOTE-1", "LOTE-2", "LOTE-3", "LOTE-4", "LOTE-5"}));
    EXPECT_TRUE(QSettings().value(QStringLiteral("preview/outline")).toBool()) << "remembered";
    QSettings().remove(QStringLiteral("preview/outline"));
    QStandardPaths::setTestModeEnabled(false);
}

// Search: Ctrl+F, Enter and F3 forward, Shift+F3 back, the count once every
// page was looked at, accents and case folded on request, Esc closing the bar
// and not the window.
TEST_F(Preview, SearchFindsThroughTheReportAndCountsTheMatches)
{
    const auto label = [&] { return searchState()->text(); };
    run([&] {
        key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(searchBar()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), searchBox());

        // A product on the last page, typed in lower case.
        QTest::keyClicks(searchBox(), QStringLiteral("produto 5.12"));
        // The search box folds case from the start, so the lower-case text finds "PRODUTO 5.12".
        // That text occurs once in the report, which gives "1 de 1"; a needle such as "5.1" would
        // also match 5.10 to 5.12.
        QTest::keyClick(searchBox(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->absolutePageNo() == 5; }, 5000)) << label().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return label() == QStringLiteral("Ocorrência 1 de 1"); }, 5000))
            << label().toStdString();

        // One lot header per page: F3 forward, Shift+F3 back.
        searchBox()->selectAll();
        QTest::keyClicks(searchBox(), QStringLiteral("lote-"));
        // Going back to page 1 and dropping the shown match makes the new search start from the
        // top instead of from the find on page 5.
        viewer()->firstPage();
        viewer()->showMatch({});
        QTest::keyClick(searchBox(), Qt::Key_Return);
        // No wait is needed here: the match is on the page already shown. Moves to other pages are
        // waited for below.
        EXPECT_EQ(viewer()->absolutePageNo(), 1);
        QTest::keyClick(searchBox(), Qt::Key_F3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->absolutePageNo() == 2; }, 5000));
        QTest::keyClick(searchBox(), Qt::Key_F3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->absolutePageNo() == 3; }, 5000));
        QTest::keyClick(searchBox(), Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer()->absolutePageNo() == 2; }, 5000));
        // The total needs the whole report searched. After Enter, F3, F3 and Shift+F3 the match is
        // the second of the five lot headers.
        EXPECT_TRUE(QTest::qWaitFor([&] { return label() == QStringLiteral("Ocorrência 2 de 5"); }, 5000))
            << label().toStdString();

        // Case kept: nothing; no match says so.
        ignoreAccents()->setChecked(false);
        searchBox()->selectAll();
        // The page header says "Romaneio" with a capital, so this text would match on each page if
        // case were still folded. With the box unticked it must find nothing.
        QTest::keyClicks(searchBox(), QStringLiteral("romaneio"));
        QTest::keyClick(searchBox(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return label() == QStringLiteral("Nenhuma ocorrência de \"romaneio\"."); }, 5000))
            << label().toStdString();

        QTest::keyClick(searchBox(), Qt::Key_Escape);
        EXPECT_FALSE(searchBar()->isVisible());
        EXPECT_TRUE(window.isVisible()) << "Esc in the search bar closes the bar only";
        EXPECT_EQ(QApplication::focusWidget(), pageBox());
    });
}

TEST_F(Preview, SearchIgnoresAccentsAndCaseWhenAsked)
{
    // The label sits in the page header and is printed on all five pages, hence "1 de 5". The rows
    // do not add to it: "PRODUTO" differs from "producao" at the sixth letter.
    data.report.pageHeader().addLabel(QStringLiteral("Acao"), QStringLiteral("PRODUÇÃO"), 110, 0, 60);
    run([&] {
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(searchBox(), QStringLiteral("producao"));
        QTest::keyClick(searchBox(), Qt::Key_Return);
        EXPECT_EQ(viewer()->shownMatch().page, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return searchState()->text() == QStringLiteral("Ocorrência 1 de 5"); }, 5000))
            << searchState()->text().toStdString();
    });
}

// A long needle is said in full in the search state's tool tip; the state
// itself is cut at the bar's edge rather than widen the window past the
// screen.
TEST_F(Preview, ALongNeedleKeepsTheWindowWithinTheScreen)
{
    // Twelve times 17 characters less the last space gives 203, far more than the search bar can
    // show.
    const QString needle = QStringLiteral("LOTE INEXISTENTE ").repeated(12).trimmed();
    run([&] {
        const int screenWidth = window.screen()->availableGeometry().width();
        key(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(searchBox(), needle);
        QTest::keyClick(searchBox(), Qt::Key_Return);
        const QString none = QStringLiteral("Nenhuma ocorrência de \"%1\".").arg(needle);
        EXPECT_TRUE(QTest::qWaitFor([&] { return searchState()->text() == none; }, 5000))
            << searchState()->text().toStdString();
        EXPECT_EQ(searchState()->toolTip(), none);
        QTest::qWait(50);   // the layout settles
        // Checks the test's own premise: if the text fitted the screen, the width checks below
        // would pass without proving anything.
        EXPECT_GT(searchState()->fontMetrics().horizontalAdvance(none), screenWidth) << "the case needs a long text";
        EXPECT_LE(window.width(), screenWidth);
        // The minimum matters as well as the present width, because a layout that asks for more
        // than the screen would push the window wider later.
        EXPECT_LE(window.minimumSizeHint().width(), screenWidth);
    });
}

// What the window offers a caller without its controls: the page shown as it
// changes, the outline shown and counted, a search started from code; each
// as the control it stands for would do it.
TEST_F(Preview, OperationsWorkAsTheirControlsDo)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(QStringLiteral("preview/outline"));
    data.report.groups().front()->outlineCaption = [this] {
        return data.cursor.value(QStringLiteral("LOTE")).toString();
    };
    QList<int> pages;
    // Notes the page on each change signal, so the list compared at the end also shows signals
    // that should not have been sent.
    QObject::connect(&window, &TF_Preview::pageChanged, &window, [&] { pages << window.currentPage(); });
    run([&] {
        EXPECT_EQ(window.currentPage(), 1);
        window.setOutlineShown(true);
        EXPECT_TRUE(outline()->isVisible());
        EXPECT_TRUE(button("B_Indice")->isChecked());
        EXPECT_TRUE(QSettings().value(QStringLiteral("preview/outline")).toBool()) << "remembered";
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.outlineEntries() == 5; }, 5000));
        EXPECT_EQ(window.pageCount(), 5);
        window.setOutlineShown(false);
        EXPECT_FALSE(outline()->isVisible());
        EXPECT_FALSE(QSettings().value(QStringLiteral("preview/outline")).toBool());

        window.findText(QStringLiteral("lote-5"));
        EXPECT_TRUE(searchBar()->isVisible());
        EXPECT_EQ(searchBox()->text(), QStringLiteral("lote-5"));
        // LOTE-5 is on page 5 while page 1 is shown, so the search is still going on when findText
        // returns.
        EXPECT_TRUE(window.searching()) << "not on the page shown: the pages after it are looked through";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.searching(); }, 5000));
        EXPECT_EQ(window.currentPage(), 5);
        // Another text: its match on the page shown first, then back from it.
        window.findText(QStringLiteral("lote-"), true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return searchState()->text() == QStringLiteral("Ocorrência 5 de 5"); }, 5000))
            << searchState()->text().toStdString();
        // The same text again goes on from the shown match instead of starting over: backwards
        // from LOTE-5 to LOTE-4.
        window.findText(QStringLiteral("lote-"), true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.searching() && window.currentPage() == 4; }, 5000))
            << searchState()->text().toStdString();
    });
    // Opening gives 1, "lote-5" gives 5 and the second backward search gives 4. Filling the
    // outline and finding "lote-" on the page already shown add nothing.
    EXPECT_EQ(pages, (QList<int>{1, 5, 4}));
    QSettings().remove(QStringLiteral("preview/outline"));
    QStandardPaths::setTestModeEnabled(false);
}
