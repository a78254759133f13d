// Chunks one text file (argument) as the batch does; for measuring peak memory.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "pipeline/chunking.h"
#include "pipeline/conversion_host.h"
#include "pipeline/paths.h"
#include "pipeline/services.h"
#include "platform/espeak_engine.h"
#include "platform/libreoffice_word.h"
#include "platform/posix_process.h"
#include "platform/scripted_dialogs.h"
#include "platform/settings_store.h"

using namespace quillon;

namespace {
// A ConversionHost whose getters return fixed values (one row, voice 0, volume 100, rate 0) and
// whose setters do nothing, so the chunking runs without a window.
struct Host : ConversionHost {
    int RowCount() override { return 1; }
    std::string RowText(int) override { return ""; }
    int VoiceIndex() override { return 0; }
    int Volume() override { return 100; }
    int Rate() override { return 0; }
    bool Option1() override { return false; }
    bool Option2() override { return true; }
    std::string FolderText() override { return ""; }
    int ProgressValue() override { return 0; }
    void SetProgressValue(int) override {}
    std::string ProgressText() override { return ""; }
    void SetProgressText(const std::string&) override {}
    int MousePointer() override { return 0; }
    void SetMousePointer(int) override {}
    // Reports a conversion always under way and ignores changes to that.
    bool ConversionRunning() override { return true; }
    void SetConversionRunning(bool) override {}
};
}  // namespace

int main(int argc, char** argv) {
    // Exits with 2, without a message, when no file is given.
    if (argc < 2) return 2;
    // The chunking works on a copy named output.txt under TempPath, so the given file is only
    // read. overwrite_existing replaces a copy left by an earlier run instead of making copy_file
    // throw.
    const std::string input = TempPath("output.txt");
    std::filesystem::copy_file(argv[1], input, std::filesystem::copy_options::overwrite_existing);
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    EspeakEngine speech;
    PosixProcessRunner processes;
    LibreOfficeWordProcessor word(processes);
    Services services{dialogs, settings, speech, word, processes};
    Host host;
    // Prints what CutTextFileFSO returns, on one line.
    std::cout << CutTextFileFSO(input, host, services) << "\n";
    return 0;
}
