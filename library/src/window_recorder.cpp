/*
 * Watches the whole application through an event filter and notes each top-level window or dialog
 * as it is shown, in the form "modal|class|text". With automatic closing on, it also dismisses
 * modal ones, so that the call waiting on them can return. It must be created after the
 * QApplication, or no filter is installed.
 */
#include "window_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace romaneio::library {

WindowRecorder::WindowRecorder(QObject *parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

WindowRecorder::~WindowRecorder()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// Swapping empties the list, so each entry is handed out once.
QStringList WindowRecorder::takeShown()
{
    QStringList out;
    out.swap(m_shown);
    return out;
}

namespace {

void closeModal(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        // Clicking a button ends the box with that button's result, as a user's answer would;
        // reject() is left for a box with neither button.
        QAbstractButton *button = box->defaultButton();
        if (!button)
            button = box->escapeButton();
        if (button)
            button->click();
        else
            box->reject();
        return;
    }
    // A form closes the way a user closes it: Esc, which every form of the
    // library maps to its close button. Should a form ignore it, close it.
    QWidget *target = w->focusWidget() ? w->focusWidget() : w;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    QPointer<QWidget> guard(w);
    // Gives the form 50 ms to act on Esc; one that is hidden or deleted by then is left alone.
    QTimer::singleShot(50, [guard] {
        if (!guard || !guard->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->reject();
        else
            guard->close();
    });
}

} // namespace

bool WindowRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    const Qt::WindowType type = w->windowType();
    // Leaves out child widgets, and also popups and tooltips, which are windows of other types.
    if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog))
        return false;

    const bool modal = w->isModal();
    QString text = w->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(w))
        text = box->text();
    m_shown.append(QStringLiteral("%1|%2|%3")
                       .arg(modal ? QStringLiteral("modal") : QStringLiteral("modeless"),
                            QString::fromLatin1(w->metaObject()->className()), text));

    if (modal && m_autoClose) {
        QPointer<QWidget> guard(w);
        // The Show event comes before the dialog's own loop runs, so closing waits for that loop's
        // first turn. With w as context, the timer dies with the window.
        QTimer::singleShot(0, w, [guard] {
            if (guard && guard->isVisible())
                closeModal(guard.data());
        });
    }
    return false;
}

} // namespace romaneio::library
