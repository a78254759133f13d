#include <gtest/gtest.h>

#include <filesystem>

#include "documents/book_reader.h"
#include "speech/speech_worker.h"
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
