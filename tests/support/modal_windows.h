#pragma once
// Helpers for widget tests that meet modal windows and PDFs: modal windows
// are answered from a timer while the code under test waits in their loops,
// and a PDF is read back through pdftotext.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace romaneio::test {

namespace detail {

// The loop of whileModals, passing over `owner`: a window whose own loop body
// runs in is body's to answer, not act's.
inline QStringList answerModals(const QWidget *owner, const std::function<void()> &body,
                                const std::function<void(QWidget *)> &act)
{
    QStringList seen;
    QPointer<QWidget> current;
    int ticksSinceAct = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == owner)
            return;
        if (w == current) {
            // On a loaded machine a key can reach a window before it is
            // active, and its shortcut misses it: answer it again rather
            // than wait for ever.
            if (++ticksSinceAct < 50)
                return;
        } else {
            current = w;
            auto *box = qobject_cast<QMessageBox *>(w);
            seen << (w->objectName().isEmpty() && box ? box->text() : w->objectName());
        }
        ticksSinceAct = 0;
        act(w);
    });
    timer.start();
    body();
    timer.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

} // namespace detail

// Runs body and hands every modal window that opens meanwhile to act (which
// must close it). Returns, in order, each window's object name, or for an
// unnamed message box its text.
inline QStringList whileModals(const std::function<void()> &body, const std::function<void(QWidget *)> &act)
{
    return detail::answerModals(nullptr, body, act);
}

// whileModals for a body that runs inside owner's own modal loop (a test's
// steps inside a dialog): owner is the active modal window whenever nothing
// opens above it, and answering it would end the very loop body runs in.
inline QStringList whileModalsAbove(const QWidget *owner, const std::function<void()> &body,
                                    const std::function<void(QWidget *)> &act)
{
    return detail::answerModals(owner, body, act);
}

// Answers a modal window the way its OK or Esc would.
inline void closeWindow(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w))
        box->accept();
    else if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

// The text of a PDF, laid out as on the page.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace romaneio::test
