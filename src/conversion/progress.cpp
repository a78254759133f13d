#include "conversion/progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "conversion/batch_types.h"
#include "core/failure.h"
#include "core/stop.h"
#include "system/event_pump.h"
#include "system/process.h"

namespace quillon {

std::string StatusText(int documentNumber, int rowCount, int ticks) {
    return "Processing file " + std::to_string(documentNumber) + " of " + std::to_string(rowCount) +
           ".. please wait patiently.. Please do not click on anything.." + std::to_string(ticks);
}

double RoundHalfEven(double value) {
    return std::nearbyint(value);  // the default rounding mode sends halves to the even side
}

std::string StatusText(int documentNumber, int rowCount, int ticks, const std::string& name,
                       std::optional<std::chrono::seconds> left) {
    std::string about = name;
    if (left) about += (about.empty() ? "" : ", ") + TimeLeftWords(*left);
    std::string text =
        "Processing file " + std::to_string(documentNumber) + " of " + std::to_string(rowCount);
    if (!about.empty()) text += " (" + about + ")";
    return text + ".. please wait patiently.. Please do not click on anything.." +
           std::to_string(ticks);
}

double ShareAppended(uintmax_t appendedBytes, uintmax_t textBytes) {
    if (textBytes == 0) return 0;
    return std::min(1.0, static_cast<double>(appendedBytes) / static_cast<double>(textBytes));
}

int PercentOf(double done) {
    // A hair of slack, so that 3 of 3 done is 100 however the division rounds.
    return std::clamp(static_cast<int>(std::floor(done * 100.0 + 1e-9)), 0, 100);
}

int WorkDonePercent(int documentNumber, int documentCount, double documentShare) {
    if (documentCount <= 0) return 0;
    return PercentOf((documentNumber - 1 + std::clamp(documentShare, 0.0, 1.0)) / documentCount);
}

std::optional<std::chrono::seconds> TimeLeft(std::chrono::steady_clock::duration elapsed,
                                             double workDone) {
    if (elapsed < kTimeLeftAfter || workDone <= 0.0 || workDone > 1.0) return std::nullopt;
    const double seconds =
        std::chrono::duration<double>(elapsed).count() * (1.0 - workDone) / workDone;
    return std::chrono::seconds(static_cast<long long>(std::ceil(seconds)));
}

std::string TimeLeftWords(std::chrono::seconds left) {
    const long long seconds = left.count();
    if (seconds < 60) return "less than a minute left";
    const long long minutes = (seconds + 30) / 60;  // the nearest whole minute
    auto count = [](long long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (minutes < 60) return "about " + count(minutes, "minute") + " left";
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    return "about " + count(hours, "hour") + (rest > 0 ? " " + count(rest, "minute") : "") +
           " left";
}

int JoinWaitValue(int polls, int startValue, std::optional<int> documentCount) {
    double step = 0;
    double cap = 0;
    if (documentCount && *documentCount > 0) {
        step = RoundHalfEven(100.0 / *documentCount / 10.0);
        cap = RoundHalfEven(100.0 / *documentCount + startValue - step);
    } else {
        step = RoundHalfEven((100.0 - startValue) / 10.0);
        cap = 100 - step;
    }
    const double value = (polls - 50) / 150.0 * step + startValue;
    return static_cast<int>(value >= cap ? cap : RoundHalfEven(value));
}

int RunAndWaitWithProgress(const Invocation& command, ProcessRunner& processes,
                           const StopSignal& stop, BatchProgress* bar, const std::string& savedText,
                           std::optional<int> startValue, std::optional<int> documentCount,
                           ProcessEnd* end) {
    StartedProgram started = StartProgram(command, processes);
    if (!started.process) {
        if (end != nullptr) end->startFailure = started.failureText;
        return started.failureCode;
    }
    int polls = 0;
    // The exit is seen as it happens; while the program runs, a poll every 100 ms,
    // and one more that sees the end.
    using Clock = std::chrono::steady_clock;
    constexpr auto kPoll = std::chrono::milliseconds(100);
    auto nextPoll = Clock::now() + kPoll;
    while (!StopPoll(*started.process, stop, end)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextPoll - Clock::now());
        const bool finished =
            started.process->WaitFinished(static_cast<int>(std::max<long>(0, left.count())));
        nextPoll += kPoll;
        if (bar != nullptr) {
            YieldEvents();
            polls += 1;
            if (polls >= 50) {
                YieldEvents();
                bar->ProgressText(savedText + (savedText.empty() ? "" : ", ") + "Please wait.. " +
                                  std::to_string(polls - 50));
                if (startValue && (polls - 50) % 150 == 0) {
                    bar->ProgressValue(JoinWaitValue(polls, *startValue, documentCount));
                }
                YieldEvents();
            }
            YieldEvents();
        }
        YieldEvents();
        if (finished) break;
    }
    if (end != nullptr && !end->stopped) RecordEnd(*started.process, command, *end);
    if (bar != nullptr) bar->ProgressText(savedText.empty() ? kProgressRestText : savedText);
    return started.process->ExitCode();
}

}  // namespace quillon
