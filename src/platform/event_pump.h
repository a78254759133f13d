#pragma once

namespace quillon {

// Lets pending window events run, at the fixed points where long work yields.
class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
};

// Runs the Qt event loop once when an application object exists.
class QtEventPump : public EventPump {
  public:
    void yield() override;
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

}  // namespace quillon
