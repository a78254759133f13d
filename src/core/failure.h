#pragma once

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
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kObjectRequired = 424;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kDialogBufferTooSmall = 20476;
}  // namespace errors

}  // namespace quillon
