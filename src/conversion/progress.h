#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/translation.h"
#include "system/process_runs.h"

namespace quillon {

class BatchProgress;
class StopSignal;

inline constexpr const char* kProgressRestText = QUILLON_TR_NOOP("Progress", "Progress Bar");
// What the bar says while the documents are read, before any estimate.
inline constexpr const char* kReadingDocuments =
    QUILLON_TR_NOOP("Progress", "Reading documents\u2026");
// Between the status and the tick number; the window leaves it out when short of room.
inline constexpr const char* kStatusPlea =
    QUILLON_TR_NOOP("Progress", ".. please wait patiently.. Please do not click on anything..");
inline constexpr const char* kLessThanAMinuteLeft =
    QUILLON_TR_NOOP("Progress", "less than a minute left");
// %1: "3 minutes", "2 hours"; %1 %2: "2 hours" "5 minutes".
inline constexpr const char* kAboutLeft = QUILLON_TR_NOOP("Progress", "about %1 left");
inline constexpr const char* kAboutHoursMinutesLeft =
    QUILLON_TR_NOOP("Progress", "about %1 %2 left");

// The status text of a batch: document i of R, then the tick number.
std::string StatusText(int documentNumber, int rowCount, int ticks);
// The same with the document's name and, once known, the time left:
// "Processing file 2 of 5 (Notes.docx, about 3 minutes left).. please wait ...37".
std::string StatusText(int documentNumber, int rowCount, int ticks, const std::string& name,
                       std::optional<std::chrono::seconds> left);

// The share of a document's text already spoken, encoded and appended, 0 to 1.
double ShareAppended(uintmax_t appendedBytes, uintmax_t textBytes);
// How much of a batch is done while document i of R is under way: the documents
// before it and its own share, in whole percent, rounded down so that 100 means
// all of it.
int WorkDonePercent(int documentNumber, int documentCount, double documentShare);
// A share of the work, 0 to 1, in whole percent, rounded down so that 100
// means all of it.
int PercentOf(double done);
// The time left at the speed of the batch so far: nothing until a while has
// passed and some of the work is done, as a guess from less would mislead.
std::optional<std::chrono::seconds> TimeLeft(std::chrono::steady_clock::duration elapsed,
                                             double workDone);
inline constexpr auto kTimeLeftAfter = std::chrono::seconds(10);
// "less than a minute left", "about 1 minute left", "about 2 hours 5 minutes left".
std::string TimeLeftWords(std::chrono::seconds left);
// Whether a text is words TimeLeftWords gives, in the user's language.
bool IsTimeLeftWords(const std::string& text);
// kStatusPlea in the user's language.
std::string StatusPlea();

// Rounds to the nearest whole number, halves to the even one.
double RoundHalfEven(double value);

// The bar's value during the join's wait after c polls (c counted from 1).
int JoinWaitValue(int polls, int startValue, std::optional<int> documentCount);

// Runs the program and waits for it, polling every 100 ms with a yield to the
// window, while the bar counts "Please wait.. " after about 5 seconds and creeps
// forward about every 15 seconds. Returns the exit code, or the start failure's
// number plus the automation error base. The window style has no meaning here.
// A stop request ends the program at once. `end`, when given, receives how the
// program ended.
int RunAndWaitWithProgress(const Invocation& command, ProcessRunner& processes,
                           const StopSignal& stop, BatchProgress* bar = nullptr,
                           const std::string& savedText = "",
                           std::optional<int> startValue = std::nullopt,
                           std::optional<int> documentCount = std::nullopt,
                           ProcessEnd* end = nullptr);

}  // namespace quillon
