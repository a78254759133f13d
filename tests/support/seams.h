#pragma once

#include <functional>
#include <utility>

namespace quillon::test {

// Puts back what a test replaced (a program, a folder, a time limit) when it
// goes out of scope, however the test ends, so later tests in the same
// process see the real one.
class Restore {
  public:
    explicit Restore(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~Restore() { undo_(); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    std::function<void()> undo_;
};

// `set(value)` for the scope of the result; `set` gives back what it replaced.
template <class Set, class Value>
[[nodiscard]] Restore Override(Set set, Value value) {
    auto old = set(std::move(value));
    return Restore([set, old] { set(old); });
}

}  // namespace quillon::test
