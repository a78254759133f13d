#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace quillon::test {

// The stand-in for Piper's program (piper_stand_in.sh, which the benchmarks run
// too), as `dir`/bin/piper: it follows Piper's documented command line and
// speaks a tone as long as the text at the voice's own sample rate. Gives the
// folder it is in.
inline std::string WritePiperStandIn(const TempDir& dir) {
    const std::string program =
        dir.write("bin/piper",
                  ReadBytes(std::string(QUILLON_SOURCE_DIR) + "/tests/support/piper_stand_in.sh"));
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return dir.file("bin");
}

// A voice NAME.onnx (its config at `sampleRate`, language `code` like
// "en_US") in `voicesFolder`.
inline std::string WritePiperVoice(const std::string& voicesFolder, const std::string& name,
                                   int sampleRate, const std::string& code,
                                   const std::string& model = "model") {
    std::filesystem::create_directories(voicesFolder);
    const std::string path = voicesFolder + "/" + name + ".onnx";
    std::ofstream(path) << model;
    const std::string region =
        code.find('_') != std::string::npos ? code.substr(code.find('_') + 1) : "";
    std::ofstream(path + ".json") << "{\"audio\": {\"sample_rate\": " << sampleRate
                                  << ", \"quality\": \"medium\"}, "
                                  << "\"language\": {\"code\": \"" << code << "\", \"region\": \""
                                  << region << "\", \"name_english\": \"English\"}}";
    return path;
}

}  // namespace quillon::test
