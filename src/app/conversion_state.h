/*
 * Keeps every value a ConversionHost reports or receives in public fields, so a caller can fill
 * the rows and settings directly and read back what a batch wrote. The getters return their fields
 * unchanged. The setters store into them, and only the progress value is altered on the way in.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/conversion_host.h"

namespace quillon {

// The window's state as a plain record. The command-line front end, the
// benchmarks and the tests start from it and override only what they watch.
class ConversionState : public ConversionHost {
  public:
    int RowCount() override { return static_cast<int>(rows.size()); }
    std::string RowText(int position) override {
        // Row positions start at 1, as the host's list counts them, so position 1 reads rows[0].
        CheckRowPosition(position, RowCount());
        return rows[static_cast<size_t>(position - 1)];
    }
    int VoiceIndex() override { return voice; }
    int Volume() override { return volume; }
    int Rate() override { return rate; }
    OutputPlace Place() override { return place; }
    std::string FolderText() override { return folder; }
    std::string PronunciationListPath() override { return pronunciationList; }
    int Jobs() override { return jobs; }
    std::string AudioFormatName() override { return audioFormat; }
    std::string SubtitlesName() override { return subtitles; }
    int ProgressValue() override { return value; }
    // A batch's value is kept within 0 to 100: 150 is stored as 100, and -5 as 0.
    void SetProgressValue(int v) override { value = std::clamp(v, 0, 100); }
    std::string ProgressText() override { return text; }
    void SetProgressText(const std::string& t) override { text = t; }
    int MousePointer() override { return pointerValue; }
    void SetMousePointer(int v) override { pointerValue = v; }
    bool ConversionRunning() override { return running; }
    void SetConversionRunning(bool r) override { running = r; }

    // One document path per row, in list order.
    std::vector<std::string> rows;
    int voice = 0;
    int volume = 100;
    int rate = 0;
    OutputPlace place = OutputPlace::BesideEachDocument;
    std::string folder;
    std::string pronunciationList;
    int jobs = 0;
    std::string audioFormat;  // the default format when empty
    std::string subtitles;    // none when empty
    int value = 0;
    std::string text = "Progress Bar";
    // The pointer stays at the default until a batch sets another one.
    int pointerValue = pointer::kDefault;
    bool running = false;
};

}  // namespace quillon
