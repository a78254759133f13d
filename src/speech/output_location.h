#pragma once

#include <string>

namespace quillon {

class SettingsStore;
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

// Click on either option button: both keys, then the frame.
void Option_Click(OutputLocationView& view, SettingsStore& settings);
// Every change of the folder box.
void Text1_Change(const std::string& text, SettingsStore& settings);
// The browse button "...".
void PushButton7_Click(OutputLocationView& view, Services& services);

}  // namespace quillon
