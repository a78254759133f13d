/*
 * Starts external programs with posix_spawn and tracks each child through a PosixProcess that
 * polls waitpid. FindProgram turns a name into an absolute executable path. Start then builds argv
 * with that path first, redirects the three standard streams and hands the pid to a PosixProcess,
 * which owns the child from then on. Finished caches the exit code the first time waitpid reports
 * the child. The destructor blocks to reap any child that was never seen to finish.
 */
#include "platform/posix_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/failure.h"

// Passed to posix_spawn so the child inherits the converter's environment.
extern char** environ;

namespace quillon {

namespace {

// Requires a regular file that this process may execute, so a folder with its execute bit set is
// rejected by S_ISREG.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

class PosixProcess : public RunningProcess {
  public:
    explicit PosixProcess(pid_t pid) : pid_(pid) {}
    ~PosixProcess() override {
        // A process nobody waits for any more is still reaped, never left a zombie.
        if (!finished_) {
            int status = 0;
            // Retried on EINTR; this blocking wait means destroying an unfinished process waits
            // for it to end.
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    bool Finished() override {
        if (finished_) return true;
        int status = 0;
        // WNOHANG keeps the poll from blocking; a result of 0 means the child is still running.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return false;
        finished_ = true;
        if (r < 0) {
            exitCode_ = 0;  // the exit code cannot be read: treated as ended
        } else if (WIFEXITED(status)) {
            exitCode_ = WEXITSTATUS(status);
        } else {
            // A child ended by a signal reports 128 plus the signal number, so SIGKILL (9) gives
            // 137.
            exitCode_ = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        return true;
    }

    // Polls first, so before the child ends this returns kStillActive (259), never a stale code.
    int ExitCode() override { return Finished() ? exitCode_ : kStillActive; }

  private:
    pid_t pid_;
    bool finished_ = false;
    int exitCode_ = kStillActive;
};

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return "";
    // A name containing a slash is never searched on PATH, and only an absolute one is accepted:
    // "bin/soffice" gives "".
    if (name.find('/') != std::string::npos) {
        return name[0] == '/' && isExecutableFile(name) ? name : "";
    }
    const char* pathVar = std::getenv("PATH");
    // Used only when PATH is unset; a set but empty PATH yields one empty entry, which is skipped.
    std::string path = pathVar != nullptr ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Walks the colon-separated entries: "/usr/bin:/bin" tries "/usr/bin/NAME", then "/bin/NAME",
    // then breaks after the last entry.
    while (start <= path.size()) {
        const size_t end = path.find(':', start);
        const std::string dir =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && dir[0] == '/') {
            // Avoids a doubled slash when an entry already ends in "/".
            const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

std::unique_ptr<RunningProcess> PosixProcessRunner::Start(const Invocation& invocation) {
    const std::string program = FindProgram(invocation.program);
    if (program.empty()) throw Failure(errors::kFileNotFound, "File not found");

    std::vector<std::string> argStrings;
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), invocation.args.begin(), invocation.args.end());
    std::vector<char*> argv;
    // The pointers stay valid because argStrings is not changed again before the spawn.
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (invocation.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        // An existing file is truncated, and a new one gets mode 0666 less the umask.
        posix_spawn_file_actions_addopen(&actions, 1, invocation.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn is reported with the same failure as a program that cannot be found.
    if (err != 0) throw Failure(errors::kFileNotFound, "File not found");
    return std::make_unique<PosixProcess>(pid);
}

}  // namespace quillon
