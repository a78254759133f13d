#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "documents/book_reader.h"
#include "speech/speech_worker.h"
#include "system/programs.h"
#include "ui/guarded_application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, so its last guard is under test too.
    quillon::GuardedApplication app(argc, argv);
    // The tests run from the build tree, where the worker and the reader sit
    // beside the programs.
    const auto programs =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src";
    quillon::SetSpeechWorkerForTesting((programs / quillon::kSpeechWorkerName).string());
    quillon::SetBookReaderForTesting((programs / quillon::kBookReaderName).string());
    quillon::SetOwnProgramsFolderForTesting(programs.string());
    // The window's piece cache is the tests' own, never the user's, and goes with them.
    std::string cache = (std::filesystem::temp_directory_path() / "quillon-cache-XXXXXX").string();
    if (::mkdtemp(cache.data()) != nullptr) ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    return failed;
}
