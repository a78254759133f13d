#pragma once

#include <atomic>

namespace quillon {

// A request to stop a batch or a Test Speed: made from the window's thread or a
// signal handler (a lock-free atomic, safe in both), read where the work waits.
// Every wait for a child program checks it, ends the child's process group and
// returns; the conversion checks it between its steps.
class StopSignal {
  public:
    void Request() { requested_ = 1; }
    bool Requested() const { return requested_ != 0; }
    void Clear() { requested_ = 0; }

  private:
    std::atomic<int> requested_{0};
    static_assert(std::atomic<int>::is_always_lock_free);
};

}  // namespace quillon
