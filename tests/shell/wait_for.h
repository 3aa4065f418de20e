#pragma once
// Waiting in widget tests: for the condition a check needs, handling Qt's
// events meanwhile, up to a deadline generous enough for a loaded machine.
// A test that waits a fixed time instead fails when the machine is slow.
#include <QDeadlineTimer>
#include <QTest>

namespace quib::test {

inline constexpr int kWaitDeadlineMs = 20000;

// True once `done()` is; false if it still is not when the deadline passes.
template <class F> bool WaitFor(F done, int deadlineMs = kWaitDeadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QTest::qWait(10);
    }
    return true;
}

} // namespace quib::test
