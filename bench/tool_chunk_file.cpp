// Chunks one text file (argument) as the batch does; for measuring peak memory.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "conversion/chunking.h"
#include "conversion/conversion_state.h"
#include "conversion/paths.h"
#include "conversion/services.h"
#include "documents/libreoffice_word.h"
#include "settings/settings_store.h"
#include "speech/espeak_engine.h"
#include "support/scripted_dialogs.h"
#include "system/posix_process.h"

using namespace quillon;

namespace {
// The batch's view of the window while it chunks: one row, a fixed rate.
ConversionState chunkingHost() {
    ConversionState host;
    host.rows = {""};
    host.rate = 0;
    host.running = true;
    return host;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string input = TempPath("output.txt");
    std::filesystem::copy_file(argv[1], input, std::filesystem::copy_options::overwrite_existing);
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    EspeakEngine speech;
    PosixProcessRunner processes;
    LibreOfficeWordProcessor word(processes);
    Services services{dialogs, settings, speech, word, processes};
    ConversionState host = chunkingHost();
    std::cout << CutIntoChunks(input, host, services) << "\n";
    return 0;
}
