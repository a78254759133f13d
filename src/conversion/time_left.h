#pragma once

#include <chrono>
#include <optional>

// What the status says of the time left, so that people can trust it: the
// batch's own recent speed, smoothed, said in steps ("about 3 minutes left") that
// change only when the estimate has stayed past the next step for a few
// seconds, and never more than once every ten seconds; each change is also
// a change a screen reader reads out.
namespace quillon {

class TimeLeftTeller {
  public:
    using Clock = std::chrono::steady_clock;

    // An estimate stays on another step this long before the words follow it.
    static constexpr auto kSettle = std::chrono::seconds(3);
    // The words change at most this often.
    static constexpr auto kLeastBetween = std::chrono::seconds(10);

    // The time left to say, `elapsed` into the batch with `done` (0 to 1) of
    // its work done; nothing until the estimate means something (see TimeLeft).
    std::optional<std::chrono::seconds> Update(Clock::duration elapsed, double done);

  private:
    std::optional<double> speed_;     // share of the work a second, recently
    double speedAt_ = 0;              // when it was last measured, in seconds
    double speedDone_ = 0;            // and the share done then
    std::optional<double> smoothed_;  // seconds left, smoothed
    Clock::duration smoothedAt_{};    // when it was last moved
    std::optional<std::chrono::seconds> said_;
    Clock::duration saidAt_{};
    std::optional<Clock::duration> otherSince_;  // since when the estimate says other words
};

}  // namespace quillon
