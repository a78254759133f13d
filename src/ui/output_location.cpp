/*
 * Handles the save-place options, the folder box, the two format drop-downs and the browse button
 * by writing settings and updating the view. Each handler runs its steps inside a Trap bound to
 * its own report location, and each step has its own number. As the header states, a key that
 * cannot be stored is reported and the window goes on.
 */
#include "ui/output_location.h"

#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "settings/settings.h"

namespace quillon {

void OutputPlaceChosen(OutputPlace place, OutputLocationView& view, Services& services) {
    const bool intoFolder = place == OutputPlace::IntoFolder;
    Trap trap(services.dialogs,
              ReportLocation(intoFolder ? where::kIntoFolderChosen : where::kBesideChosen));
    SettingsStore& settings = services.settings;
    // The two keys are written as opposites, so exactly one save place is stored as true.
    trap.step(100, [&] { settings.write(keys::kIntoFolder, BooleanText(intoFolder)); });
    trap.step(102, [&] { settings.write(keys::kBesideEachDocument, BooleanText(!intoFolder)); });
    trap.step(104, [&] { view.SetFolderControlsEnabled(intoFolder); });
}

void OutputFolderEdited(const std::string& text, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kOutputFolderEdited));
    trap.step(100, [&] { services.settings.write(keys::kOutputFolder, text); });
}

void AudioFormatChosen(const std::string& name, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kAudioFormatChosen));
    trap.step(100, [&] { services.settings.write(keys::kAudioFormat, name); });
}

void SubtitlesChosen(const std::string& name, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kSubtitlesChosen));
    trap.step(100, [&] { services.settings.write(keys::kSubtitles, name); });
}

void BrowseOutputFolder(OutputLocationView& view, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kBrowseOutputFolder));
    std::string lastFolder;
    // The remembered folder, or "" when none is stored, is where the folder dialog starts.
    trap.step(100, [&] { lastFolder = services.settings.read(keys::kLastFolderDot, ""); });
    std::string chosen;
    trap.step(102, [&] {
        chosen =
            services.dialogs.browseForFolder(Tr("DocumentList", texts::kSelectFolder), lastFolder);
    });
    // An empty result leaves both the remembered folder and the folder box unchanged.
    if (chosen.empty()) return;
    trap.step(104, [&] { services.settings.write(keys::kLastFolderDot, chosen); });
    // A trailing '/' is added when missing: "/home/a" becomes "/home/a/". Because chosen is not
    // empty here, back() is valid.
    trap.step(106, [&] { view.SetOutputFolder(chosen.back() == '/' ? chosen : chosen + "/"); });
}

}  // namespace quillon
