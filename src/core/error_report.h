#pragma once

#include <functional>
#include <new>
#include <optional>
#include <string>

#include "core/failure.h"

namespace quillon {

class Dialogs;

// The report's text: description, CR LF, "in " + location + " ", "at line " + n,
// CR CR, the request for a screenshot.
std::string ErrorReportText(const std::string& description, const std::string& location, int line);

// Shows the report: title "Application Error", OK only, warning icon.
void ShowErrorReport(Dialogs& dialogs, const std::string& description, const std::string& location,
                     int line);

// What a statement that ran out of memory failed with.
inline constexpr const char* kNotEnoughMemory = "not enough memory";

// Trap-and-resume: a trapped procedure runs each numbered statement through
// step(). A statement that fails is reported with its number and the procedure
// goes on with the next one, its local state as it was. A quiet trap (no
// dialogs) skips failing statements without a word and only counts them.
class Trap {
  public:
    Trap(Dialogs& dialogs, std::string location);
    static Trap quiet();

    // Runs one numbered statement. True when it did not fail.
    template <typename F>
    bool step(int line, F&& statement) {
        try {
            std::forward<F>(statement)();
            return true;
        } catch (const Failure& failure) {
            handle(line, failure.number(), failure.what());
        } catch (const std::bad_alloc&) {
            handle(line, errors::kOutOfMemory, kNotEnoughMemory);
        } catch (const std::exception& e) {
            handle(line, errors::kInvalidArgument, e.what());
        }
        return false;
    }

    // One expected error number is answered by a message of the procedure's own,
    // after which the procedure leaves (check left()).
    void expect(int number, std::function<void()> answer);
    bool left() const { return left_; }

    // A second local handler for one risky call: runs it without reporting and
    // hands the failure, if any, to the caller.
    template <typename F>
    static std::optional<Failure> guard(F&& call) {
        try {
            std::forward<F>(call)();
        } catch (const Failure& failure) {
            return failure;
        } catch (const std::bad_alloc&) {
            return Failure(errors::kOutOfMemory, kNotEnoughMemory);
        } catch (const std::exception& e) {
            return Failure(errors::kInvalidArgument, e.what());
        }
        return std::nullopt;
    }

    int failures() const { return failures_; }
    // The description of the first statement that failed; "" when none did.
    const std::string& firstFailure() const { return firstFailure_; }
    const std::string& location() const { return location_; }

  private:
    Trap() = default;
    void handle(int line, int number, const std::string& description);

    Dialogs* dialogs_ = nullptr;
    std::string location_;
    int failures_ = 0;
    std::string firstFailure_;
    std::optional<int> expected_;
    std::function<void()> expectedAnswer_;
    bool left_ = false;
};

}  // namespace quillon
