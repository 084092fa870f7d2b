#pragma once
// How the progress of a report run to the printer or to a PDF file shows
// while the program shows windows: "Página n de N" in a dialog with Cancel.

#include <memory>

namespace romaneio::report {
class Progress;
class Report;
}

namespace romaneio::forms::detail {

// The progress of report's run in a dialog, or null when no window is shown
// (a run from the command line has its progress on the terminal instead).
std::unique_ptr<report::Progress> screenProgress(report::Report &report);

} // namespace romaneio::forms::detail
