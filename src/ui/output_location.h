#pragma once

#include <string>

#include "core/translation.h"
#include "settings/settings.h"

namespace quillon {

struct Services;

// The output folder's box and the frame that holds it.
class OutputLocationView {
  public:
    virtual ~OutputLocationView() = default;
    virtual void SetFolderControlsEnabled(bool enabled) = 0;
    // Setting the folder box fires its change handler when the text changes.
    virtual void SetOutputFolder(const std::string& text) = 0;
};

namespace texts {
inline constexpr const char* kSelectFolder =
    QUILLON_TR_NOOP("DocumentList", "Please select folder:");
}

// A click on one of the two option buttons: both of their keys, then the
// folder's controls. A key that cannot be stored is reported and the window
// goes on.
void OutputPlaceChosen(OutputPlace place, OutputLocationView& view, Services& services);
// Every change of the folder box.
void OutputFolderEdited(const std::string& text, Services& services);
// A choice in the "Save as" or the "Subtitles" drop-down, by the setting's word.
void AudioFormatChosen(const std::string& name, Services& services);
void SubtitlesChosen(const std::string& name, Services& services);
// The browse button "...".
void BrowseOutputFolder(OutputLocationView& view, Services& services);

}  // namespace quillon
