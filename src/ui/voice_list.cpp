#include "ui/voice_list.h"

#include <set>

#include "conversion/batch_report.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "settings/settings.h"
#include "speech/piper_engine.h"
#include "speech/speech_engine.h"
#include "speech/stored_voice.h"

namespace quillon {

namespace {
// The stored choice when it names an entry, else -1 (nothing selected). A
// negative, too large or damaged value selects nothing; it never makes the fill
// fail, which would end the program at start-up. A chosen voice no longer
// installed is said once.
int storedChoice(Services& services, int count) {
    StoredVoice stored;
    if (Trap::guard([&] { stored = ReadStoredVoice(services.settings, services.speech); }))
        return -1;
    static std::set<std::string> said;
    if (!stored.missing.empty() && said.insert(stored.missing).second)
        ShowInfo(services.dialogs, MissingVoiceText(stored.missing, services.speech));
    return stored.index >= 0 && stored.index < count ? stored.index : -1;
}
}  // namespace

bool FillVoiceList(VoiceDropDown& combo, bool silent, Services& services) {
    Trap trap = Trap::quiet();
    bool haveVoice = false;
    trap.step(1, [&] { haveVoice = services.speech.CreateVoice() != nullptr; });
    if (haveVoice) {
        trap.step(2, [&] { combo.Clear(); });
        int count = 0;
        // The engine's list as it is now: a voice installed since the last fill shows.
        trap.step(3, [&] {
            SetPiperVoicesFolder(services.settings.read(keys::kVoicesFolder, ""));
            services.speech.RereadVoices();
            count = services.speech.VoiceCount();
        });
        for (int i = 0; i < count; ++i) {
            // A voice whose name cannot be read gets no entry.
            trap.step(3, [&] { combo.AddItem(services.speech.VoiceDescription(i)); });
        }
        // Last, so a stored choice of a voice keeps its voice.
        if (count > 0) trap.step(3, [&] { combo.AddItem(Tr("Voices", kAutomaticVoice)); });
        trap.step(4, [&] { combo.SetListIndex(storedChoice(services, combo.ListCount())); });
    }
    if (haveVoice && trap.failures() == 0) return true;
    if (!silent) ShowInfo(services.dialogs, Tr("Voices", texts::kNoVoices));
    return false;
}

void VoiceChosen(VoiceDropDown& combo, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kVoiceChosen));
    trap.step(100, [&] {
        services.settings.write(keys::kVoiceIndex, std::to_string(combo.ListIndex()));
        // By its key too, so the choice stays the voice's whatever is installed later.
        // (None chosen leaves it empty, and the place decides.)
        services.settings.write(keys::kVoice, StoredVoiceKey(combo.ListIndex(), services.speech));
    });
}

void RefreshVoices(VoiceDropDown& combo, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kRefreshVoices));
    bool filled = false;
    trap.step(100, [&] { filled = FillVoiceList(combo, false, services); });
    trap.step(102, [&] {
        if (filled)
            ShowInfo(services.dialogs,
                     Tr("Report", kDone) + "\r\r" + Tr("Voices", texts::kRefreshed));
    });
}

std::string NoBrowserText(const std::string& address) {
    return Tr("Voices", "No web browser could be started to show the page.") + "\r\n\r\n" +
           Tr("Voices", "Please open this address in a web browser by hand:") + "\r\n\r\n" +
           address;
}

std::string AddVoicesText() {
    return Tr("Voices",
              "This software uses the espeak-ng, Flite, Festival and Piper speech engines "
              "(TTS) as its backbone. If you would like to add voices, you need to:") +
           "\r\n\r\n" +
           Tr("Voices",
              "1. Download them from the web: Festival's voices as your system's festvox "
              "packages (festvox-us-slt-hts, festvox-ca-ona-hts, ...), Piper's as NAME.onnx with "
              "NAME.onnx.json beside it, for the piper program on your PATH.") +
           "\r\n" +
           Tr("Voices",
              "2. Install them: the packages with your package manager, Piper's voices into "
              "~/.local/share/piper/voices (or the folder the setting \"Voices Folder\" "
              "names).") +
           "\r\n" + Tr("Voices", "2. Click the 'Refresh List' button in this software.") +
           "\r\n\r\n" +
           Tr("Voices", "Would you like to see the voices available for download on the web?");
}

std::string AddLanguagesText() {
    return Tr("Voices",
              "This software uses the espeak-ng, Flite, Festival and Piper speech engines "
              "(TTS) as its backbone. If you would like to add languages, you need download "
              "and install them: espeak-ng speaks many itself, and Festival's and Piper's "
              "voices each speak one.") +
           "\r\n\r\n" + Tr("Voices", "Would you like to open this espeak-ng website now?");
}

namespace {
void offerPage(Dialogs& dialogs, const char* handler, const std::string& question,
               const char* address) {
    Trap trap(dialogs, ReportLocation(handler));
    std::string page;
    trap.step(100, [&] { page = address; });
    bool yes = false;
    trap.step(102, [&] { yes = AskYesNo(dialogs, question); });
    if (!yes) return;
    bool opened = true;
    trap.step(104, [&] { opened = dialogs.openExternal(page); });
    if (!opened) trap.step(106, [&] { ShowInfo(dialogs, NoBrowserText(page)); });
}
}  // namespace

void AddVoices(Dialogs& dialogs) {
    offerPage(dialogs, where::kAddVoices, AddVoicesText(), kVoicesWebAddress);
}

void AddLanguages(Dialogs& dialogs) {
    offerPage(dialogs, where::kAddLanguages, AddLanguagesText(), kLanguagesWebAddress);
}

}  // namespace quillon
