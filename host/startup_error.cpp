/*
 * Decides from the arguments and environment whether a failed start gets a message box, and builds
 * and shows that box. The decision and the display are separate: showStartupErrorBox does not ask
 * showsStartupErrorBox, so the caller does that first.
 */
#include "startup_error.h"

#include <QApplication>
#include <QMessageBox>

namespace romaneio::host {

bool showsStartupErrorBox(const QStringList &args, const QProcessEnvironment &env)
{
    // mid(1) skips the program name. "--pdf" and "--pdf=a.pdf" match, "--pdfx" does not.
    for (const QString &a : args.mid(1)) {
        for (const char *batch : {"--pdf", "--xlsx", "--check"}) {
            const QLatin1String option(batch);
            if (a == option || a.startsWith(option + QLatin1Char('=')))
                return false;
        }
    }
    // Only the part before the first colon counts: "offscreen:x" gives "offscreen". A non-empty
    // name decides alone, whatever DISPLAY says.
    const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM")).section(QLatin1Char(':'), 0, 0).trimmed();
    if (!platform.isEmpty())
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return !env.value(QStringLiteral("DISPLAY")).isEmpty() || !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
#endif
}

std::unique_ptr<QMessageBox> startupErrorBox(const QString &message)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Romaneio de Produção"), message,
                                             QMessageBox::Ok);
    box->setObjectName(QStringLiteral("romaneio-host-error"));
    return box;
}

void showStartupErrorBox(const QString &message)
{
    // The plug-in may have made the application already (the same Qt in the
    // same process); if it made one without widgets, there is no box to show.
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "romaneio-host";
        static char *argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        return;
    }
    // The temporary box is destroyed at the end of this statement, before own releases the
    // application.
    startupErrorBox(message)->exec();
}

} // namespace romaneio::host
