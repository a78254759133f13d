#include "ui/output_location.h"

#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "settings/settings.h"

namespace quillon {

void Option_Click(int option, OutputLocationView& view, Services& services) {
    Trap trap(services.dialogs,
              std::string(kLocationPrefix) + "Form1.Option" + std::to_string(option) + "_Click");
    SettingsStore& settings = services.settings;
    trap.step(100, [&] { settings.write(keys::kOption1, BooleanText(view.Option1())); });
    trap.step(102, [&] { settings.write(keys::kOption2, BooleanText(view.Option2())); });
    trap.step(104, [&] { view.SetFrame3Enabled(view.Option1()); });
}

void Text1_Change(const std::string& text, Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Form1.Text1_Change");
    trap.step(100, [&] { services.settings.write(keys::kText1, text); });
}

void PushButton7_Click(OutputLocationView& view, Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Form1.PushButton7_Click");
    std::string lastFolder;
    trap.step(100, [&] { lastFolder = services.settings.read(keys::kLastFolderDot, ""); });
    std::string chosen;
    trap.step(102,
              [&] { chosen = services.dialogs.browseForFolder(texts::kSelectFolder, lastFolder); });
    if (chosen.empty()) return;
    trap.step(104, [&] { services.settings.write(keys::kLastFolderDot, chosen); });
    trap.step(106, [&] { view.SetText1(chosen.back() == '/' ? chosen : chosen + "/"); });
}

}  // namespace quillon
