#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace quillon {

// What a check or a file operation found wrong, or nothing: in plain words, as
// a document's reason. It cannot be ignored: its caller says what becomes of it.
class [[nodiscard]] Problem {
  public:
    Problem() = default;                                // nothing wrong
    Problem(std::string why) : why_(std::move(why)) {}  // NOLINT: a reason is a problem
    Problem(const char* why) : why_(why) {}             // NOLINT

    explicit operator bool() const { return !why_.empty(); }
    const std::string& why() const { return why_; }

    friend bool operator==(const Problem& a, std::string_view b) { return a.why_ == b; }
    friend std::ostream& operator<<(std::ostream& out, const Problem& p) {
        return out << (p ? p.why_ : "no problem");
    }

  private:
    std::string why_;
};

}  // namespace quillon
