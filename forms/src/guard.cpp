/*
 * Gives exceptions caught at an event handler one place to go: the installed handler, or a plain
 * error box when none is set. handleCurrentException() sorts the exception in flight: an open
 * ExitCheckScope keeps it for its owner, a SilentAbort ends there unseen, and other exceptions are
 * shown. Scopes are chained through g_scope, the innermost being asked first. leaveActiveControl()
 * uses one to turn an error raised while a control loses focus into an exception for its own
 * caller.
 */
#include "romaneio/forms/guard.h"
#include "romaneio/forms/language_dispatcher.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace romaneio::forms {

namespace {

ExceptionHandler &installedHandler()
{
    // Built on first use, so a handler can be set even from another file's static initialisation.
    static ExceptionHandler handler;
    return handler;
}

// The innermost open exit-check scope; single UI thread, so a plain static.
ExitCheckScope *g_scope = nullptr;

void showPlain(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), messageCaption(MessageCaption::Error),
                          message);
}

void dispatch(const std::exception &e) noexcept
{
    try {
        if (const ExceptionHandler &h = installedHandler())
            h(e);
        else
            showPlain(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // A handler that fails itself must not take the event loop down with it.
        try {
            showPlain(QString::fromLocal8Bit(e.what()));
        } catch (...) {
        }
    }
}

} // namespace

const char *SilentAbort::what() const noexcept
{
    return "Operation aborted";
}

void abortSilently()
{
    throw SilentAbort();
}

ExceptionHandler setExceptionHandler(ExceptionHandler handler)
{
    ExceptionHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

bool hasExceptionHandler()
{
    return static_cast<bool>(installedHandler());
}

void handleCurrentException() noexcept
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    if (g_scope && g_scope->m_open) {
        // Only the first failure is kept, since rethrow() can raise just one.
        if (!g_scope->m_caught)
            g_scope->m_caught = current;
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        dispatch(e);
    } catch (...) {
        try {
            showPlain(QCoreApplication::translate("romaneio::forms::Guard", "Erro desconhecido."));
        } catch (...) {
        }
    }
}

ExitCheckScope::ExitCheckScope() : m_outer(g_scope)
{
    g_scope = this;
}

ExitCheckScope::~ExitCheckScope()
{
    if (g_scope == this)
        g_scope = m_outer;
}

void ExitCheckScope::rethrow()
{
    // Closed and unlinked before throwing, so that a catch further up which calls
    // handleCurrentException() does not store the error in this scope again.
    m_open = false;
    if (g_scope == this)
        g_scope = m_outer;
    if (m_caught) {
        std::exception_ptr e = std::move(m_caught);
        m_caught = nullptr;
        std::rethrow_exception(e);
    }
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace romaneio::forms

namespace romaneio::forms {

void leaveActiveControl(QWidget *window)
{
    if (!window)
        return;
    QWidget *active = QApplication::focusWidget();
    if (!active || active->window() != window->window())
        return;
    ExitCheckScope scope;
    // Focus-out handlers run inside this call; rethrow() must follow it, or an error the scope
    // holds is lost.
    active->clearFocus();
    scope.rethrow();
}

} // namespace romaneio::forms
