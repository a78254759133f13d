/*
 * Lets window events run at yield points, and waits for a descriptor to become readable without
 * freezing the window. CurrentEventPump returns a static Qt pump unless a test installs another
 * through SetEventPump.
 */
#include "platform/event_pump.h"

#include <poll.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>

namespace quillon {

namespace {

bool pollReadable(int fd, int milliseconds) {
    pollfd entry{fd, POLLIN, 0};
    int r = 0;
    // A wait cut short by a signal is retried rather than read as a timeout. Only a positive count
    // means readable.
    while ((r = ::poll(&entry, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

}  // namespace

bool EventPump::waitReadable(int fd, int milliseconds) {
    yield();
    return pollReadable(fd, milliseconds);
}

void QtEventPump::yield() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

bool QtEventPump::waitReadable(int fd, int milliseconds) {
    QCoreApplication* app = QCoreApplication::instance();
    // A Qt event loop can only run on the application's thread, so other threads, and runs without
    // an application, poll plainly.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return pollReadable(fd, milliseconds);
    }
    if (pollReadable(fd, 0)) {
        yield();
        return true;
    }
    // The loop ends at the first readiness or when the timer fires, and the final zero-timeout
    // poll decides which of the two happened.
    QEventLoop loop;
    QSocketNotifier notifier(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return pollReadable(fd, 0);
}

}  // namespace quillon

namespace quillon {

namespace {
EventPump* g_pump = nullptr;
}

EventPump& CurrentEventPump() {
    static QtEventPump qtPump;
    return g_pump != nullptr ? *g_pump : qtPump;
}

void SetEventPump(EventPump* pump) {
    g_pump = pump;
}

}  // namespace quillon
