#pragma once

#include <string>

namespace quillon {

struct Services;

// The output options, the folder box and the frame that holds it.
class OutputLocationView {
  public:
    virtual ~OutputLocationView() = default;
    virtual bool Option1() = 0;
    virtual bool Option2() = 0;
    virtual void SetFrame3Enabled(bool enabled) = 0;
    // Setting the folder box fires its change handler when the text changes.
    virtual void SetText1(const std::string& text) = 0;
};

namespace texts {
inline constexpr const char* kSelectFolder = "Please select folder:";
}

// Click on option button 1 or 2: both keys, then the frame. A key that cannot
// be stored is reported and the window goes on.
void Option_Click(int option, OutputLocationView& view, Services& services);
// Every change of the folder box.
void Text1_Change(const std::string& text, Services& services);
// The browse button "...".
void PushButton7_Click(OutputLocationView& view, Services& services);

}  // namespace quillon
