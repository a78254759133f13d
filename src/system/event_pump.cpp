/*
 * Waits on file descriptors while Qt window events keep running, and holds the process-wide pump
 * that yield points use. The base pump lets events run once and then blocks in poll. QtEventPump,
 * on the application's thread, runs a nested event loop that quits when a descriptor becomes
 * readable or the time runs out. It then polls again for the answer. A test can swap in its own
 * pump.
 */
#include "system/event_pump.h"

#include <poll.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <memory>

namespace quillon {

namespace {

bool pollAny(const std::vector<int>& fds, int milliseconds) {
    std::vector<pollfd> entries;
    for (const int fd : fds) entries.push_back(pollfd{fd, POLLIN, 0});
    // An interrupted poll starts again with the full timeout; a timeout or other error gives
    // false.
    int r = 0;
    while ((r = ::poll(entries.data(), entries.size(), milliseconds)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

}  // namespace

bool EventPump::waitAnyReadable(const std::vector<int>& fds, int milliseconds) {
    yield();
    return pollAny(fds, milliseconds);
}

void QtEventPump::yield() {
    // Work off the window's thread has no window events to let run.
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

bool QtEventPump::waitAnyReadable(const std::vector<int>& fds, int milliseconds) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application, or off its thread, this is a plain poll.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        return pollAny(fds, milliseconds);
    }
    // Already readable: events run once and no loop is started.
    if (pollAny(fds, 0)) {
        yield();
        return true;
    }
    QEventLoop loop;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (const int fd : fds) {
        notifiers.push_back(
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read));
        QObject::connect(notifiers.back().get(), &QSocketNotifier::activated, &loop,
                         &QEventLoop::quit);
    }
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop may have quit on the timer, so a last poll gives the answer.
    return pollAny(fds, 0);
}

}  // namespace quillon

namespace quillon {

namespace {
EventPump* g_pump = nullptr;
}

EventPump& CurrentEventPump() {
    // Made on first use.
    static QtEventPump qtPump;
    return g_pump != nullptr ? *g_pump : qtPump;
}

void SetEventPump(EventPump* pump) {
    g_pump = pump;
}

}  // namespace quillon
