#pragma once

#include <vector>

namespace quillon {

// Lets pending window events run, at the fixed points where long work yields.
class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
    // Waits until any of the descriptors is readable or the time has passed,
    // letting window events run meanwhile; true when one is readable.
    virtual bool waitAnyReadable(const std::vector<int>& fds, int milliseconds);
};

// Runs the Qt event loop once when an application object exists.
class QtEventPump : public EventPump {
  public:
    void yield() override;
    // With an application object, the event loop runs while it waits.
    bool waitAnyReadable(const std::vector<int>& fds, int milliseconds) override;
};

class NoEventPump : public EventPump {
  public:
    void yield() override {}
};

}  // namespace quillon

namespace quillon {

// The pump the program's yield points use; the Qt one unless a test sets another.
EventPump& CurrentEventPump();
void SetEventPump(EventPump* pump);  // nullptr restores the Qt pump
inline void YieldEvents() {
    CurrentEventPump().yield();
}
inline bool WaitReadable(int fd, int milliseconds) {
    return CurrentEventPump().waitAnyReadable({fd}, milliseconds);
}
inline bool WaitAnyReadable(const std::vector<int>& fds, int milliseconds) {
    return CurrentEventPump().waitAnyReadable(fds, milliseconds);
}

}  // namespace quillon
