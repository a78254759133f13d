#pragma once

namespace quillon {

// The window's mouse pointer: its shape is also the busy guard, which list
// changes read (nothing is removed while the hourglass shows).
namespace pointer {
inline constexpr int kDefault = 0;
inline constexpr int kHourglass = 11;
inline constexpr int kCustom = 99;
}  // namespace pointer

class WindowPointer {
  public:
    virtual ~WindowPointer() = default;
    virtual int MousePointer() = 0;
    virtual void SetMousePointer(int value) = 0;
};

}  // namespace quillon
