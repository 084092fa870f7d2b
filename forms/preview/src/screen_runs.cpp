// How a report run shows on the screen: its preview window, and the progress
// of a run to the printer or to a PDF file in a dialog with Cancel (nothing
// when the program shows no window, as from the command line).
#include "romaneio/forms/tf_preview.h"

#include "screen_progress.h"

#include "romaneio/forms/tf_print_form5.h"
#include "romaneio/report/report.h"

#include <QScopeGuard>
#include <memory>

namespace romaneio::forms {

namespace {

// F_Preview names the window while it shows the report, and no longer once
// Execute returns, also by an exception.
void executeAsOpenPreview(TF_Preview &window, report::Report &report)
{
    const auto release = qScopeGuard([] { F_Preview = nullptr; });
    F_Preview = &window;
    window.Execute(report);
}

} // namespace

// ---- TF_Print_Form5::Preview ---------------------------------------------

void TF_Print_Form5::Preview(QObject *, report::Report &report)
{
    auto window = std::make_unique<TF_Preview>(nullptr);
    executeAsOpenPreview(*window, report);
}

void installScreenPreview()
{
    report::Report::setProgressFactory(&detail::screenProgress);
    report::Report::setScreenPreview([](report::Report &report) {
        TF_Preview window;
        executeAsOpenPreview(window, report);
    });
}

} // namespace romaneio::forms
