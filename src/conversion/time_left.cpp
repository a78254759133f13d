#include "conversion/time_left.h"

#include <algorithm>
#include <cmath>

#include "conversion/progress.h"

namespace quillon {

namespace {

// The speed is the batch's recent one: each second's share of the work weighs
// in by how recent it is, the weights halving about every 20 seconds, so a
// long document after short ones (or the reverse) shows within a minute.
constexpr double kSpeedSeconds = 30.0;
// How quickly the said estimate follows a new one, beyond the clock's own
// counting down.
constexpr double kFollowSeconds = 8.0;

}  // namespace

std::optional<std::chrono::seconds> TimeLeftTeller::Update(Clock::duration elapsed, double done) {
    const double now = std::chrono::duration<double>(elapsed).count();
    if (!TimeLeft(elapsed, done)) return said_;
    if (!speed_) {
        speed_ = done / now;  // the batch's speed so far, to begin with
        speedAt_ = now;
        speedDone_ = done;
    } else if (now - speedAt_ >= 1.0) {
        const double step = now - speedAt_;
        const double recent = std::max(0.0, done - speedDone_) / step;
        *speed_ += (1.0 - std::exp(-step / kSpeedSeconds)) * (recent - *speed_);
        speedAt_ = now;
        speedDone_ = done;
    }
    if (*speed_ <= 0) return said_;
    const double seconds = std::max(0.0, 1.0 - done) / *speed_;
    if (!smoothed_) {
        smoothed_ = seconds;
    } else {
        // The estimate runs down with the clock; only the surprise is smoothed.
        const double step = std::chrono::duration<double>(elapsed - smoothedAt_).count();
        const double expected = std::max(0.0, *smoothed_ - step);
        const double weight = 1.0 - std::exp(-step / kFollowSeconds);
        smoothed_ = expected + weight * (seconds - expected);
    }
    smoothedAt_ = elapsed;
    const auto estimate = std::chrono::seconds(static_cast<long long>(std::ceil(*smoothed_)));
    if (!said_) {
        said_ = estimate;
        saidAt_ = elapsed;
        otherSince_.reset();
        return said_;
    }
    if (TimeLeftWords(estimate) == TimeLeftWords(*said_)) {
        otherSince_.reset();
        return said_;
    }
    if (!otherSince_) otherSince_ = elapsed;
    if (elapsed - *otherSince_ >= kSettle && elapsed - saidAt_ >= kLeastBetween) {
        said_ = estimate;
        saidAt_ = elapsed;
        otherSince_.reset();
    }
    return said_;
}

}  // namespace quillon
