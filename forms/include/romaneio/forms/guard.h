#pragma once
// Every slot and event handler of a library form runs through runGuarded():
// the silent abort (a validation that has already shown its own message) is
// dropped, any other exception goes to the application's exception handler,
// and nothing unwinds into Qt's event loop.
//
// Until a handler is installed, errors show in a plain message box.

#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace romaneio::forms {

// Ends an action silently: the handler shows nothing for it.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override;
};

// Throws SilentAbort.
[[noreturn]] void abortSilently();

using ExceptionHandler = std::function<void(const std::exception &)>;

// Installs the application-wide handler; an empty function restores the
// plain message box. Returns the handler that was installed before.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);
bool hasExceptionHandler();

// Hands the exception being handled (call only inside a catch block) to the
// installed handler, or to the open exit-check scope. The silent abort is
// dropped. Never throws.
void handleCurrentException() noexcept;

// Runs f, handling whatever it throws. Returns false when f threw.
template <typename F>
bool runGuarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        handleCurrentException();
        return false;
    }
}

// Wraps a callable so that every call runs guarded; for connect():
//   connect(button, &QToolButton::clicked, this, guarded([this] { ... }));
// A callable that takes no arguments ignores the signal's.
template <typename F, typename... Args>
void callGuarded(F &f, Args &&...args)
{
    // Chosen once the types are known, so the call not taken is never
    // compiled (a call written in the generic lambda would be).
    if constexpr (std::is_invocable_v<F &, Args...>)
        runGuarded([&] { f(std::forward<Args>(args)...); });
    else
        runGuarded([&] { f(); });
}

template <typename F>
auto guarded(F f)
{
    return [f = std::move(f)](auto &&...args) mutable { callGuarded(f, std::forward<decltype(args)>(args)...); };
}

// While one of these is alive, an exception raised by a guarded handler is
// not shown but kept here; rethrow() raises it again afterwards. A toolbar
// action removes the focus from the edited field inside such a scope, so that
// a refusal in the field's exit handling (a shown message followed by the
// silent abort, or an error) ends the action too, as if the exit handling had
// run inside it.
class ExitCheckScope
{
public:
    ExitCheckScope();
    ~ExitCheckScope();
    ExitCheckScope(const ExitCheckScope &) = delete;
    ExitCheckScope &operator=(const ExitCheckScope &) = delete;

    bool caught() const { return static_cast<bool>(m_caught); }
    // Throws the kept exception, if any; the scope is closed first.
    void rethrow();

private:
    friend void handleCurrentException() noexcept;
    ExitCheckScope *m_outer;
    std::exception_ptr m_caught;
    bool m_open = true;
};

// Takes the focus off the field being edited in `window` (its active control
// becomes none), so that the field's exit handling runs now. A refusal raised
// there (the silent abort after a message, or an error) is rethrown here, so
// that it ends the caller's action as well.
void leaveActiveControl(QWidget *window);

// The hourglass for the lifetime of the object, restored on every path.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace romaneio::forms
