// The handler guard: what reaches the application's exception handler, the
// exit-check scope of toolbar actions and the hourglass.
#include <romaneio/forms/guard.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "qt_printers.h"

#include <stdexcept>

using namespace romaneio::forms;

namespace {

// Keeps its own exception handler in place for one test and puts the earlier one back at scope
// end. The lambda captures this, so the object must stay where it was built and outlive the
// guarded calls it observes.
struct Collected
{
    Collected()
    {
        previous = setExceptionHandler([this](const std::exception &e) {
            messages << QString::fromUtf8(e.what());
        });
    }
    ~Collected() { setExceptionHandler(previous); }
    QStringList messages;
    ExceptionHandler previous;
};

} // namespace

TEST(Guard, SilentAbortShowsNothingOtherErrorsReachTheHandler)
{
    Collected handler;
    EXPECT_FALSE(runGuarded([] { abortSilently(); }));
    EXPECT_TRUE(handler.messages.isEmpty());

    EXPECT_FALSE(runGuarded([] { throw std::runtime_error("ORA-01400: cannot insert NULL"); }));
    EXPECT_EQ(handler.messages, QStringList{QStringLiteral("ORA-01400: cannot insert NULL")});

    // A body that returns normally gives true and adds no message, so the count stays at the 1
    // left by the error above.
    EXPECT_TRUE(runGuarded([] {}));
    EXPECT_EQ(handler.messages.size(), 1);
}

TEST(Guard, ConnectedSlotNeverUnwindsIntoTheEventLoop)
{
    Collected handler;
    QPushButton button;
    int runs = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, guarded([&](bool checked) {
        EXPECT_FALSE(checked);
        ++runs;
        throw std::runtime_error("failed in a slot");
    }));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(handler.messages.size(), 2);
}

// With a scope open, the inner guards hand their errors to it instead of the handler. rethrow
// raises the first one, which skips the assignment after it and lands in the outer runGuarded, so
// two failures give one message.
TEST(Guard, ExitCheckScopeKeepsTheFirstRefusalForTheAction)
{
    Collected handler;
    bool actionRan = false;
    runGuarded([&] {
        ExitCheckScope scope;
        // What a field's guarded exit handling raises while the focus leaves it.
        runGuarded([] { throw std::runtime_error("code not found"); });
        runGuarded([] { throw std::runtime_error("second"); });
        EXPECT_TRUE(scope.caught());
        EXPECT_TRUE(handler.messages.isEmpty());
        scope.rethrow();
        actionRan = true;
    });
    EXPECT_FALSE(actionRan);
    EXPECT_EQ(handler.messages, QStringList{QStringLiteral("code not found")});

    // Closed scopes no longer catch.
    runGuarded([] { throw std::runtime_error("later"); });
    EXPECT_EQ(handler.messages.size(), 2);
}

TEST(Guard, WaitCursorRestoredOnEveryPath)
{
    // An override cursor left over from earlier code would make the final null check fail for the
    // wrong reason, so the test stops here.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    runGuarded([] {
        WaitCursor hourglass;
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        abortSilently();
    });
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
