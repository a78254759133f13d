/*
 * Runs an external speech worker program per text. The text goes in through a memory file on the
 * worker's standard input, and the WAV comes back in another memory file on its standard output.
 * SpeechWorkers keeps many workers at once. Start launches one, or files its start failure in
 * ended_. Collect hands ended or overdue workers to finish, which turns each into a SpokenPiece
 * and passes its WAV descriptor to the receiver. EndDocument and EndAll kill workers and close
 * their WAVs. SpeakAndWait runs one worker to its end while the window's events continue, ending
 * it on a stop or at a time limit.
 */
#include "conversion/speech_workers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include "audio/frames.h"
#include "conversion/progress.h"
#include "conversion/speak.h"
#include "core/codepage.h"
#include "core/error_report.h"
#include "core/path_names.h"
#include "core/stop.h"
#include "speech/piper_engine.h"
#include "system/event_pump.h"
#include "system/temp_folders.h"

namespace quillon {

namespace {

// A memory file holding the text, read from its start; -1 with errno set.
int textFile(const std::string& text) {
    // MFD_CLOEXEC keeps the memory file out of programs that are started later by exec.
    const int fd = ::memfd_create("quillon-text", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write cut short by a signal is retried. A write of zero bytes counts as a failure, so
        // the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved across close, so the caller's strerror names the write's failure
            // rather than the close's.
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Home, settings, caches and temporary files for the workers that speak into
// memory, in the run's folder, so nothing of theirs lands in the user's own;
// one that plays keeps the user's, where the sound server is found.
void giveOwnFolders(Invocation& command, const SpeechRequest& request, const RunFolder& run) {
    // The user's Piper voices, which the worker's own home would not show.
    std::string voiceFolders;
    // The folders are joined with ':' like a search path. The value is empty when there are no
    // folders.
    for (const std::string& folder : PiperVoiceFolders())
        voiceFolders += (voiceFolders.empty() ? "" : ":") + folder;
    // The environment is assigned, not appended to, so any entries the command already held are
    // replaced by this one variable.
    command.environment = {{kPiperVoicesVariable, voiceFolders}};
    // A playing worker leaves here with only the voices variable, so it keeps the user's own home.
    if (request.play) return;
    const std::filesystem::path home = run.File("speech-home");
    std::error_code ec;
    // An existing tmp folder shows the folders were already made in this run, so they are made and
    // restricted only once. Errors go into ec and are not reported.
    if (!std::filesystem::is_directory(home / "tmp", ec)) {
        // The empty entry is the home folder itself. Each folder is set to read, write and execute
        // for its owner only.
        for (const char* sub : {"", ".config", ".cache", "runtime", "tmp"}) {
            std::filesystem::create_directories(home / sub, ec);
            std::filesystem::permissions(home / sub, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
        }
    }
    // TMPDIR, TMP and TEMP all name the same folder, so a tool lands there whichever variable it
    // reads.
    const std::string temp = (home / "tmp").string();
    command.environment.insert(command.environment.end(),
                               {{"HOME", home.string()},
                                {"XDG_CONFIG_HOME", (home / ".config").string()},
                                {"XDG_CACHE_HOME", (home / ".cache").string()},
                                {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                                {"TMPDIR", temp},
                                {"TMP", temp},
                                {"TEMP", temp}});
}

// The first words of a text, on one line, to say which text an engine failed on.
std::string opening(const std::string& text) {
    // Each control byte (below 0x20, or 0x7f) becomes one space. It is dropped at the start or
    // after another space, so "a\n\tb" shows as "a b".
    constexpr size_t kShown = 40;
    std::string shown;
    for (char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        if (control && (shown.empty() || shown.back() == ' ')) continue;
        shown += control ? ' ' : c;
        // Collecting stops a few bytes past 40. That is enough to see the text is too long and to
        // hold whole any character that crosses byte 40.
        if (shown.size() >= kShown + 4) break;
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    // Text of up to 40 bytes, after trailing spaces are trimmed, is shown whole in quotes.
    if (shown.size() <= kShown) return "\"" + shown + "\"";
    // Longer text is cut where Utf8CharStart puts byte 40, or at the last blank at or before byte
    // 40 if that blank lies past byte 20, so the cut falls between words. The quoted text then
    // ends with an ellipsis.
    size_t cut = Utf8CharStart(shown, kShown);
    const size_t blank = shown.rfind(' ', kShown);
    if (blank != std::string::npos && blank > kShown / 2) cut = blank;
    return "\"" + shown.substr(0, cut) + "\u2026\"";
}

}  // namespace

namespace {
int g_timeLimitOverride = 0;
}  // namespace

// Returns the value it replaces, so a test can restore it. Zero brings back the computed limit.
int SetSpeechTimeLimitForTesting(int seconds) {
    return std::exchange(g_timeLimitOverride, seconds);
}

// Worked values for 2,000 bytes: into memory gives 10 + 2000/40 = 60 seconds, and played gives 30
// + 2000/5 = 430 seconds. An empty text gets 10 or 30 seconds.
int SpeechTimeLimitSeconds(size_t bytes, bool play) {
    if (g_timeLimitOverride > 0) return g_timeLimitOverride;
    // The slowest voice at the slowest rate speaks a 2,000-byte piece in a few
    // seconds; played speech takes as long as it sounds, about 15 bytes a second
    // at the slowest rate.
    return play ? 30 + static_cast<int>(bytes / 5) : 10 + static_cast<int>(bytes / 40);
}

// The checks run in this order: start failure, time-out, signal, then non-zero exit. Part 0 is
// named "the text". Example: part 3 exiting with status 2 and no error output gives "the speech
// engine failed on part 3: " followed by kSpeechWorkerName and "exited with status 2".
std::string SpeechFailure(const ProcessEnd& end, int part, const std::string& text) {
    const std::string which = part > 0 ? "part " + std::to_string(part) : "the text";
    const std::string speaking = " while speaking " + which + ": " + opening(text);
    if (!end.startFailure.empty()) {
        return std::string("the speech engine could not be started: ") + kSpeechWorkerName + ": " +
               end.startFailure;
    }
    if (end.timedOut) {
        return "the speech engine took longer than " + std::to_string(end.timeLimitSeconds) +
               " seconds on " + which + " and was ended: " + opening(text);
    }
    if (end.signal != 0) return DescribeSignalEnd("the speech engine", end.signal) + speaking;
    if (end.exitCode != 0) {
        const std::string reason = !end.errorOutput.empty()
                                       ? end.errorOutput
                                       : std::string(kSpeechWorkerName) + " exited with status " +
                                             std::to_string(end.exitCode);
        return "the speech engine failed on " + which + ": " + reason;
    }
    return "";
}

// Only references are kept, so the runner and the run folder must outlive this object.
SpeechWorkers::SpeechWorkers(ProcessRunner& processes, const RunFolder& run)
    : processes_(processes), run_(run) {}

// Kills any worker still running and closes the WAV descriptors not yet handed out.
SpeechWorkers::~SpeechWorkers() {
    EndAll();
}

void SpeechWorkers::Start(int document, int number, const std::string& text,
                          const SpeechRequest& request, std::string errorsPath) {
    // The WAV descriptor starts at -1. The process, deadline and limit stay empty until the worker
    // starts.
    Worker worker{document,          number, text, -1, SpeechWorkerCommand(request),
                  request.marksPath, {},     {},   0};
    worker.command.stderrPath = std::move(errorsPath);
    giveOwnFolders(worker.command, request, run_);
    ProcessEnd end;
    const int in = textFile(text);
    // The WAV memory file is made only when the text file was made, so errno in the message below
    // comes from whichever call failed.
    worker.wavFd = in < 0 ? -1 : ::memfd_create("quillon-speech", MFD_CLOEXEC);
    if (in < 0 || worker.wavFd < 0) {
        end.startFailure = std::string("no memory for the speech: ") + std::strerror(errno);
    } else {
        worker.command.stdinFd = in;
        worker.command.stdoutFd = worker.wavFd;
        StartedProgram started = StartProgram(worker.command, processes_);
        if (!started.process) end.startFailure = started.failureText;
        worker.process = std::move(started.process);
    }
    if (in >= 0) ::close(in);  // the worker has its own copy
    // A worker that never started is finished at once. Its piece waits in ended_ for the next
    // Collect, so callers receive every piece the same way.
    if (!worker.process) {
        ended_.push_back(finish(worker, end));
        return;
    }
    // The limit is always the one for speech into memory (play false), whatever the request says,
    // because every worker here writes a WAV.
    worker.limitSeconds = SpeechTimeLimitSeconds(text.size(), false);
    worker.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(worker.limitSeconds);
    running_.push_back(std::move(worker));
}

// A timed-out worker was killed and its end is already filled in, and a worker that never started
// has nothing to record, so RecordEnd runs only for the rest. On success the WAV descriptor passes
// to the piece. On failure it is closed. In both cases the marks are read before their file and
// the error file are deleted.
SpokenPiece SpeechWorkers::finish(Worker& worker, ProcessEnd& end) {
    SpokenPiece piece;
    piece.document = worker.document;
    piece.number = worker.number;
    if (worker.process && !end.timedOut) RecordEnd(*worker.process, worker.command, end);
    piece.failure = SpeechFailure(end, worker.number, worker.text);
    // The flag is set only for the worker's failure exit without a signal, and only when the error
    // text matches exactly.
    piece.classNotRegistered = end.exitCode == kWorkerFailed && end.signal == 0 &&
                               end.errorOutput == "Class not registered";
    if (piece.failure.empty()) {
        // The length in seconds is read through the path of the WAV's memory-file descriptor.
        piece.seconds = WavSeconds(DescriptorPath(worker.wavFd));
        piece.wavFd = worker.wavFd;
        if (!worker.marksPath.empty()) piece.marks = ReadSpeechMarks(worker.marksPath);
    } else if (worker.wavFd >= 0) {
        ::close(worker.wavFd);
    }
    worker.wavFd = -1;
    if (!worker.command.stderrPath.empty()) ::unlink(worker.command.stderrPath.c_str());
    if (!worker.marksPath.empty()) ::unlink(worker.marksPath.c_str());
    return piece;
}

// Start failures come first, in the order they happened, then ended running workers in their
// order. One clock reading serves the whole pass.
std::vector<SpokenPiece> SpeechWorkers::Collect() {
    std::vector<SpokenPiece> ended = std::exchange(ended_, {});
    const auto now = std::chrono::steady_clock::now();
    for (auto it = running_.begin(); it != running_.end();) {
        ProcessEnd end;
        if (!it->process->Finished()) {
            if (now < it->deadline) {
                ++it;
                continue;
            }
            // A worker past its deadline is killed here and reported as timed out, with its limit,
            // in this same call.
            it->process->Kill();
            end.timedOut = true;
            end.timeLimitSeconds = it->limitSeconds;
        }
        ended.push_back(finish(*it, end));
        // erase returns the next worker, so none is skipped.
        it = running_.erase(it);
    }
    return ended;
}

std::vector<int> SpeechWorkers::ExitNotifiers(bool& pollOnly) const {
    std::vector<int> fds;
    for (const Worker& worker : running_) AddExitNotifier(*worker.process, fds, pollOnly);
    return fds;
}

// Running workers of the document are killed and pieces of it still waiting are dropped, and the
// WAV of each is closed. The count covers both kinds. Pieces already returned by Collect are not
// touched.
int SpeechWorkers::EndDocument(int document) {
    int ended = 0;
    auto drop = [&](int& wavFd) {
        if (wavFd >= 0) ::close(wavFd);
        wavFd = -1;
        ++ended;
    };
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->document != document) {
            ++it;
            continue;
        }
        it->process->Kill();
        drop(it->wavFd);
        it = running_.erase(it);
    }
    for (auto it = ended_.begin(); it != ended_.end();) {
        if (it->document != document) {
            ++it;
            continue;
        }
        drop(it->wavFd);
        it = ended_.erase(it);
    }
    return ended;
}

// Same as EndDocument for every document, without counting.
void SpeechWorkers::EndAll() {
    for (Worker& worker : running_) {
        worker.process->Kill();
        if (worker.wavFd >= 0) ::close(worker.wavFd);
    }
    running_.clear();
    for (SpokenPiece& piece : ended_) {
        if (piece.wavFd >= 0) ::close(piece.wavFd);
    }
    ended_.clear();
}

// `wavFd` becomes the worker's standard output as given. SpeakIntoWavOrAloud passes -1 when
// speaking aloud.
std::string SpeakAndWait(const SpeechRequest& request, const std::string& text, int wavFd,
                         ProcessRunner& processes, const RunFolder& run, const StopSignal& stop,
                         ProcessEnd* end) {
    ProcessEnd ended;
    Invocation command = SpeechWorkerCommand(request);
    command.stdoutFd = wavFd;
    Trap::guard([&] { giveOwnFolders(command, request, run); });
    const int in = textFile(text);
    // Nothing has started yet, so there is no file to clean up.
    if (in < 0) return std::string("no memory for the speech: ") + std::strerror(errno);
    command.stdinFd = in;
    // Its error output: a file of the run's own, read for the reason.
    command.stderrPath = run.File("speech-errors.txt");
    // The text file is closed after the start whether or not the start succeeded.
    StartedProgram started = StartProgram(command, processes);
    ::close(in);
    if (!started.process) {
        ended.startFailure = started.failureText;
    } else {
        using Clock = std::chrono::steady_clock;
        const int limit = SpeechTimeLimitSeconds(text.size(), request.play);
        const auto deadline = Clock::now() + std::chrono::seconds(limit);
        // Each turn checks for a stop first, then waits briefly for the end, then runs the
        // window's events, then checks the deadline. A stop is therefore seen within about one
        // turn.
        for (;;) {
            if (StopPoll(*started.process, stop, &ended)) break;
            if (started.process->WaitFinished(100)) {
                RecordEnd(*started.process, command, ended);
                break;
            }
            YieldEvents();
            if (Clock::now() >= deadline) {
                started.process->Kill();
                ended.timedOut = true;
                ended.timeLimitSeconds = limit;
                break;
            }
        }
    }
    // The error file is deleted on every path, once its text has been taken into `ended`.
    if (!command.stderrPath.empty()) ::unlink(command.stderrPath.c_str());
    if (end != nullptr) *end = ended;
    // A stop is not a failure, so it returns "" even though the worker was ended.
    if (ended.stopped) return "";
    // The engine's own words, as the engine in the program gave them.
    if (ended.signal == 0 && ended.exitCode == kWorkerFailed && !ended.errorOutput.empty())
        return ended.errorOutput;
    // The worker's exit code for "no audio device" maps to the fixed message callers look for.
    if (ended.signal == 0 && ended.exitCode == kWorkerNoAudio) return kNoAudioOutput;
    // Part 0 makes the message name "the text".
    return SpeechFailure(ended, 0, text);
}

}  // namespace quillon
