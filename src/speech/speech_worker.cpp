/*
 * Turns a SpeechRequest into the worker's command line, parses that command line back inside the
 * worker, and runs the worker itself. SpeechWorkerCommand and ParseSpeechWorkerArguments must
 * agree on the options --voice, --volume, --rate, --play and --marks. RunSpeechWorker chooses a
 * voice, then either plays the input descriptor's text or speaks it into a WAV. When speaking into
 * a WAV, it also writes marks as "BYTE SAMPLE" lines, which ReadSpeechMarks reads back. Every
 * failure, including a thrown exception, comes back as an exit status with a one-line reason in
 * `errors`. A test can point SpeechWorkerProgram at another program through the shared override
 * string.
 */
#include "speech/speech_worker.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "core/failure.h"
#include "speech/speech_engine.h"
#include "system/programs.h"

namespace quillon {

namespace {

// Empty unless a test set it; while it is not empty, it replaces the packaged worker.
std::string g_workerOverride;

// Whole, or false with errno set.
bool writeAll(int fd, const char* data, size_t size) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped and
    // retries an interrupted call; a return of 0 ends it as a failure instead of spinning.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Rewinds `from` first, because after the WAV was written its offset sits at the end; then it
// copies in 64 KiB reads until read gives 0, and returns false on any failed seek, read or write.
bool copyAll(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0) return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, buffer, static_cast<size_t>(n))) return false;
    }
}

// A new file of our own: never through a link someone planted.
void writeMarks(const std::string& path, const std::vector<SpeechMark>& marks) {
    // The whole text is built before the file is opened, so one writeAll sends it; a mark {byte
    // 12, sample 4410} becomes the line "12 4410".
    std::string text;
    for (const SpeechMark& mark : marks)
        text += std::to_string(mark.byte) + " " + std::to_string(mark.sample) + "\n";
    // O_NOFOLLOW refuses a symbolic link at the path, O_TRUNC drops an older file's content, and
    // 0600 applies only when the file is created.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || !writeAll(fd, text.data(), text.size()) || ::close(fd) != 0)
        throw Failure(errors::kPathNotFound, "the speech's marks could not be written: " +
                                                 std::string(std::strerror(errno)));
}

// The four-character limit admits "100" and "-10"; `used` must cover the whole text, so "5x" is
// refused. `value` is written even when it is out of range and false is returned: "150" for volume
// leaves 150 there.
bool wholeNumber(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 4) return false;
    size_t used = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && value >= low && value <= high;
}

}  // namespace

// Any line without two leading numbers, or with a negative sample, empties the whole result, so a
// foreign file gives no marks rather than some; a missing file gives none, and fields after the
// second are ignored.
std::vector<SpeechMark> ReadSpeechMarks(const std::string& path) {
    std::vector<SpeechMark> marks;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SpeechMark mark;
        if (!(fields >> mark.byte >> mark.sample) || mark.sample < 0) return {};
        marks.push_back(mark);
    }
    return marks;
}

std::string SpeechWorkerProgram() {
    if (!g_workerOverride.empty()) return g_workerOverride;
    return PackageProgram(kSpeechWorkerName);
}

std::string SetSpeechWorkerForTesting(const std::string& path) {
    return std::exchange(g_workerOverride, path);
}

// Volume and rate are always passed. --marks goes only with a WAV request, because a playing
// worker returns before it records any marks. Example: key "v", volume 80, rate -2 and marks "m"
// give --voice v --volume 80 --rate -2 --marks m.
Invocation SpeechWorkerCommand(const SpeechRequest& request) {
    Invocation command;
    // Empty when the worker is missing: the start then fails, and no program of
    // that name is ever taken from PATH.
    command.program = SpeechWorkerProgram();
    if (!request.voiceKey.empty()) command.args = {"--voice", request.voiceKey};
    command.args.insert(command.args.end(), {"--volume", std::to_string(request.volume), "--rate",
                                             std::to_string(request.rate)});
    if (request.play) command.args.push_back("--play");
    if (!request.marksPath.empty() && !request.play)
        command.args.insert(command.args.end(), {"--marks", request.marksPath});
    return command;
}

// Options may come in any order, and a repeated one keeps its last value. The argument after a
// valued option is taken as its value without a check, so "--voice --play" makes the key "--play".
std::optional<SpeechRequest> ParseSpeechWorkerArguments(const std::vector<std::string>& args,
                                                        std::string& error) {
    SpeechRequest request;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& option = args[k];
        if (option == "--play") {
            request.play = true;
            continue;
        }
        if (option != "--voice" && option != "--volume" && option != "--rate" &&
            option != "--marks") {
            error = "unknown argument: " + option;
            return std::nullopt;
        }
        if (k + 1 == args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++k];
        if (option == "--voice") {
            request.voiceKey = value;
        } else if (option == "--marks") {
            request.marksPath = value;
        } else if (option == "--volume" ? !wholeNumber(value, 0, 100, request.volume)
                                        : !wholeNumber(value, -10, 10, request.rate)) {
            error = option + " takes a whole number " +
                    (option == "--volume" ? "from 0 to 100" : "from -10 to 10") + ", not " + value;
            return std::nullopt;
        }
    }
    return request;
}

int RunSpeechWorker(const SpeechRequest& request, SpeechEngine& engine, int in, int out,
                    std::string& errors) {
    try {
        // Checked before any voice is created, so a missing device costs no engine start.
        if (request.play && !engine.AudioOutputAvailable()) {
            errors = "no audio device to play the speech on";
            return kWorkerNoAudio;
        }
        std::unique_ptr<SpeechVoice> voice = engine.CreateVoice();
        if (!request.voiceKey.empty() && !voice->SelectVoiceByKey(request.voiceKey)) {
            // Only an engine that cannot take the key directly has its list read.
            int index = -1;
            const int count = engine.VoiceCount();
            for (int i = 0; i < count && index < 0; ++i) {
                if (engine.VoiceKey(i) == request.voiceKey) index = i;
            }
            if (index < 0) {
                errors = "the voice " + request.voiceKey + " is not installed";
                return kWorkerFailed;
            }
            voice->SelectVoice(index);
        }
        voice->SetVolume(request.volume);
        voice->SetRate(request.rate);
        if (request.play) {
            // Playing makes no WAV and records no marks.
            voice->SpeakFile(DescriptorPath(in));
            return 0;
        }
        // The WAV's header is finished last, so it needs a file it can go back
        // in: the output itself when it is one, else memory copied out after.
        struct stat st {};
        // Only a regular file whose offset can be moved will take the header rewrite done at
        // close.
        const bool seekable =
            ::fstat(out, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(out, 0, SEEK_CUR) >= 0;
        int wav = out;
        if (!seekable) {
            // An anonymous memory file holds the WAV instead; its Failure is caught below like any
            // other.
            wav = ::memfd_create("quillon-speech", MFD_CLOEXEC);
            if (wav < 0)
                throw Failure(errors::kInvalidArgument,
                              std::string("no memory for the speech: ") + std::strerror(errno));
        }
        std::vector<SpeechMark> marks;
        // The engine fills the local vector while it speaks; the file is written only after
        // CloseStream has succeeded.
        if (!request.marksPath.empty()) voice->RecordMarks(&marks);
        voice->OpenWavStream(DescriptorPath(wav));
        voice->SpeakFile(DescriptorPath(in));
        // CloseStream must come before the copy, because the header's lengths are filled in only
        // there.
        voice->CloseStream();
        if (!request.marksPath.empty()) writeMarks(request.marksPath, marks);
        if (!seekable) {
            const bool copied = copyAll(wav, out);
            // Saved before close, which may change errno.
            const int copyErrno = errno;
            ::close(wav);
            if (!copied) {
                errors =
                    std::string("the speech could not be written: ") + std::strerror(copyErrno);
                return kWorkerFailed;
            }
        }
        return 0;
    } catch (const std::exception& failure) {
        errors = failure.what();
        return kWorkerFailed;
    }
}

}  // namespace quillon
