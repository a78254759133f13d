#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "platform/speech_worker.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tests run from the build tree, where the worker sits beside the programs.
    quillon::SetSpeechWorkerForTesting(
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" /
         quillon::kSpeechWorkerName)
            .string());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
