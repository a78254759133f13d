#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "documents/book_reader.h"
#include "speech/speech_worker.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tests run from the build tree, where the worker and the reader sit
    // beside the programs.
    const auto programs =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src";
    quillon::SetSpeechWorkerForTesting((programs / quillon::kSpeechWorkerName).string());
    quillon::SetBookReaderForTesting((programs / quillon::kBookReaderName).string());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
