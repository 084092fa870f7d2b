// The dialog that shows a long run's progress and lets the user cancel it.

#include "screen_progress.h"

#include "romaneio/report/report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>
#include <limits>

namespace romaneio::forms::detail {

namespace {

// "Página n de N" in a window-modal dialog with Cancel, shown once a run has
// made a few pages; events are let through a few times a second so that
// Cancel can be clicked.
class ProgressDialog : public report::Progress
{
public:
    explicit ProgressDialog(const QString &caption)
    {
        m_dialog.setWindowTitle(caption);
        m_dialog.setLabelText(caption);
        m_dialog.setCancelButtonText(QCoreApplication::translate("TF_Preview", "Cancelar"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumDuration(std::numeric_limits<int>::max());   // shown here, not by the dialog
        m_dialog.setObjectName(QStringLiteral("ReportProgress"));
        m_clock.start();
    }

    bool page(int n, int total) override
    {
        constexpr int kFewPages = 3;
        if (n > kFewPages && !m_dialog.isVisible())
            m_dialog.show();
        if (m_dialog.isVisible() && (m_clock.elapsed() >= 50 || n == kFewPages + 1)) {
            m_clock.restart();
            m_dialog.setRange(0, total);
            if (total > 0)
                m_dialog.setValue(std::min(n, total));
            m_dialog.setLabelText(total > 0 ? QCoreApplication::translate("TF_Preview", "Página %1 de %2").arg(n).arg(total)
                                            : QCoreApplication::translate("TF_Preview", "Página %1").arg(n));
            QCoreApplication::processEvents();
        }
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

// Whether the program shows windows at all.
bool showsWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) { return w->isVisible(); });
}

} // namespace

std::unique_ptr<report::Progress> screenProgress(report::Report &report)
{
    if (!showsWindows())
        return nullptr;
    return std::make_unique<ProgressDialog>(report.deviceType() == QLatin1String("PDFFile")
                                                ? QCoreApplication::translate("TF_Preview", "Gravando o arquivo PDF...")
                                                : QCoreApplication::translate("TF_Preview", "Imprimindo..."));
}

} // namespace romaneio::forms::detail
