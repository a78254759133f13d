#include "platform/event_pump.h"

#include <QCoreApplication>

namespace quillon {

void QtEventPump::yield() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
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
