#include "conversion/progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "conversion/batch_types.h"
#include "core/failure.h"
#include "core/stop.h"
#include "core/translation.h"
#include "system/event_pump.h"
#include "system/process.h"

namespace quillon {

std::string StatusPlea() {
    return Tr("Progress", kStatusPlea);
}

std::string StatusText(int documentNumber, int rowCount, int ticks) {
    return Arg(Tr("Progress", "Processing file %1 of %2"),
               {std::to_string(documentNumber), std::to_string(rowCount)}) +
           StatusPlea() + std::to_string(ticks);
}

double RoundHalfEven(double value) {
    return std::nearbyint(value);  // the default rounding mode sends halves to the even side
}

std::string StatusText(int documentNumber, int rowCount, int ticks, const std::string& name,
                       std::optional<std::chrono::seconds> left) {
    std::string about = name;
    if (left) about += (about.empty() ? "" : ", ") + TimeLeftWords(*left);
    const std::string number = std::to_string(documentNumber), count = std::to_string(rowCount);
    const std::string text =
        about.empty()
            ? Arg(Tr("Progress", "Processing file %1 of %2"), {number, count})
            : Arg(Tr("Progress", "Processing file %1 of %2 (%3)"), {number, count, about});
    return text + StatusPlea() + std::to_string(ticks);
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
    if (seconds < 60) return Tr("Progress", kLessThanAMinuteLeft);
    const long long minutes = (seconds + 30) / 60;  // the nearest whole minute
    auto inMinutes = [](long long n) { return TrN("Progress", "%n minutes", "%n minute", n); };
    if (minutes < 60) return Arg(Tr("Progress", kAboutLeft), {inMinutes(minutes)});
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    const std::string inHours = TrN("Progress", "%n hours", "%n hour", hours);
    if (rest == 0) return Arg(Tr("Progress", kAboutLeft), {inHours});
    return Arg(Tr("Progress", kAboutHoursMinutesLeft), {inHours, inMinutes(rest)});
}

bool IsTimeLeftWords(const std::string& text) {
    if (text == Tr("Progress", kLessThanAMinuteLeft)) return true;
    // The words around the placeholders of a form, at its ends.
    auto fits = [&text](const std::string& form) {
        const size_t first = form.find('%');
        const size_t last = form.rfind('%');
        if (first == std::string::npos || last + 2 > form.size()) return false;
        const std::string before = form.substr(0, first), after = form.substr(last + 2);
        return text.size() > before.size() + after.size() && text.starts_with(before) &&
               text.ends_with(after);
    };
    return fits(Tr("Progress", kAboutLeft)) || fits(Tr("Progress", kAboutHoursMinutesLeft));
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
                bar->ProgressText(
                    savedText + (savedText.empty() ? "" : ", ") +
                    Arg(Tr("Progress", "Please wait.. %1"), {std::to_string(polls - 50)}));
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
    if (bar != nullptr)
        bar->ProgressText(savedText.empty() ? Tr("Progress", kProgressRestText) : savedText);
    return started.process->ExitCode();
}

}  // namespace quillon
