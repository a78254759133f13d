#pragma once

#include <filesystem>

#include "core/book_reader_protocol.h"
#include "documents/book_reader.h"
#include "speech/speech_worker.h"
#include "system/programs.h"

// The benchmarks run from the build tree, where the book reader and the speech
// worker sit beside the programs rather than where a package installs them.
inline void UseBuildTreePrograms() {
    const auto programs =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "src";
    quillon::SetBookReaderForTesting((programs / quillon::kBookReaderName).string());
    quillon::SetSpeechWorkerForTesting((programs / quillon::kSpeechWorkerName).string());
    quillon::SetOwnProgramsFolderForTesting(programs.string());
}
