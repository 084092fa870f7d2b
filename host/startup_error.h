#pragma once
// A start that fails before the packing list opens (settings refused, the
// database folder missing, the plug-in not found) says why on stderr, and,
// where someone sits before a screen, in a message box too: started from a
// desktop launcher, nobody reads stderr.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

class QMessageBox;

namespace romaneio::host {

// Whether a failed start of this command line, in this environment, is also
// shown in a box. Only a start of the screen: a --pdf, --xlsx or --check run
// is a job whose reader is stderr, and a box would hold it for ever. Only
// with a display: DISPLAY or WAYLAND_DISPLAY set, or QT_QPA_PLATFORM naming
// a platform that shows windows (not offscreen or minimal, which draw into
// memory; any other, such as xcb, wayland, eglfs or linuxfb, is a screen).
bool showsStartupErrorBox(const QStringList &args, const QProcessEnvironment &env);

// The box for `message`, with the program's name as its title.
std::unique_ptr<QMessageBox> startupErrorBox(const QString &message);

// Shows the box and waits for OK, making the application it needs.
void showStartupErrorBox(const QString &message);

} // namespace romaneio::host
