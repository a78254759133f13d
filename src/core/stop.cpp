#include "core/stop.h"

#include <atomic>

// On its own, so a program that only speaks links the stop flag without the
// window's event pump.
namespace quillon {

namespace {
// Set from signal handlers and the window's thread, read by the batch's: a
// lock-free atomic is safe for both.
std::atomic<int> g_stop{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void RequestStop() {
    g_stop = 1;
}

bool StopRequested() {
    return g_stop != 0;
}

void ClearStop() {
    g_stop = 0;
}

}  // namespace quillon
