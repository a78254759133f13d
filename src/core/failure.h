#pragma once

// core/: what every layer shares: the failure type and the error report's
// trap, text and code-page helpers, the product's identity, the dialogs'
// interface, the stop signal, outside files opened once. Uses nothing else.

#include <stdexcept>
#include <string>

namespace quillon {

// A failure raised by an operation, with the number and description the error
// report shows. Trapped procedures catch it and go on with their next step.
class Failure : public std::runtime_error {
  public:
    Failure(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }

  private:
    int number_;
};

// Error numbers the program looks at.
namespace errors {
inline constexpr int kInvalidArgument = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kObjectNotSet = 91;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kObjectRequired = 424;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kWordProcessorFailed = 5174;
inline constexpr int kDialogBufferTooSmall = 20476;
inline constexpr int kIndexOutOfBounds = 35600;
}  // namespace errors

// A list's rows are numbered from 1: any other number is the list's own failure.
inline void CheckRowPosition(int position, int count) {
    if (position < 1 || position > count)
        throw Failure(errors::kIndexOutOfBounds, "Index out of bounds");
}

}  // namespace quillon
