#include "audio/audio_format.h"

#include <unistd.h>

#include <exception>

#include "core/encoder_protocol.h"
#include "core/input_file.h"
#include "core/text.h"
#include "system/programs.h"

namespace quillon {

// Each format's record, in a file of its own.
extern const AudioFormat kMp3Format;
extern const AudioFormat kM4bFormat;

const std::vector<const AudioFormat*>& AudioFormats() {
    static const std::vector<const AudioFormat*> formats = {&kMp3Format, &kM4bFormat};
    return formats;
}

const AudioFormat& DefaultAudioFormat() {
    return *AudioFormats().front();
}

const AudioFormat* FindAudioFormat(std::string_view name) {
    const std::string word = LowerAscii(std::string(name));
    for (const AudioFormat* format : AudioFormats()) {
        if (word == format->name) return format;
    }
    return nullptr;
}

const AudioFormat& AudioFormatNamed(std::string_view name) {
    const AudioFormat* format = FindAudioFormat(name);
    return format != nullptr ? *format : DefaultAudioFormat();
}

std::string AudioFormatWords(const char* conjunction) {
    std::string words;
    const auto& formats = AudioFormats();
    for (size_t k = 0; k < formats.size(); ++k) {
        if (k > 0) words += k + 1 == formats.size() ? std::string(" ") + conjunction + " " : ", ";
        words += formats[k]->name;
    }
    return words;
}

Invocation EncoderWorkerRun(std::vector<std::string> args) {
    Invocation command;
    command.program = PackageProgram(kEncoderWorkerName);
    command.args = std::move(args);
    return command;
}

std::string EncoderIdentity(const AudioFormat& format, ProcessRunner& processes,
                            const std::string& scratchFile) {
    // The encoder's own arguments name it, so settings changed there change
    // the key; the piece's path is no part of it.
    // The worker by its name and its settings: where it is installed says
    // nothing of its pieces.
    std::string identity = kEncoderWorkerName;
    for (const std::string& arg : format.encoderWorker().args) identity += " " + arg;
    Invocation version = EncoderWorkerRun({"--version"});
    version.stdoutPath = scratchFile;
    try {
        auto process = processes.Start(version);
        if (!process->WaitFinished(10 * 1000)) {
            process->Kill();
            return "";
        }
        if (process->ExitCode() != 0) return "";
    } catch (const std::exception&) {
        return "";
    }
    std::string said;
    try {
        said = InputFile(scratchFile, "the version", 1 << 20, InputFile::Links::Refuse).ReadAll();
    } catch (const std::exception&) {
    }
    ::unlink(scratchFile.c_str());
    said = said.substr(0, said.find('\n'));
    if (said.empty()) return "";
    return identity + " | " + said;
}

}  // namespace quillon
