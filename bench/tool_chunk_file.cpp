// Chunks one text file (argument) as the batch does, for a voice of the
// language given second; for measuring peak memory.
#include <filesystem>
#include <iostream>

#include "conversion/chunking.h"
#include "support/scripted_dialogs.h"
#include "system/temp_folders.h"

using namespace quillon;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const RunFolder run;
    const std::string input = run.File("output.txt");
    std::filesystem::copy_file(argv[1], input);
    ScriptedDialogs dialogs;
    std::cout << CutIntoChunks(input, 0, "", argc > 2 ? argv[2] : "", dialogs) << "\n";
    return 0;
}
