/*
 * Runs a program as a child process, feeding it input and collecting its output without pipes or
 * extra threads. Input, standard output and error output each live in an anonymous memory file.
 * The input is written and rewound before spawning, and the child's descriptors 0-2 are pointed at
 * these files. After the child ends, the files are read back from offset 0. The caller polls for
 * the exit against a deadline and kills the child once it passes; DescribeChildEnd turns the
 * resulting ChildEnd into one message, empty for a clean exit.
 */
#include "speech/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// posix_spawn is given this pointer so the child inherits the parent's environment.
extern char** environ;

namespace quillon {

namespace {

// A file in memory, closed when it goes.
struct MemoryFile {
    // fd is -1 when memfd_create fails, so callers check it before use. MFD_CLOEXEC applies only
    // to this descriptor; the copies dup2 places on 0-2 do not carry it.
    explicit MemoryFile(const char* name) : fd(::memfd_create(name, MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (fd >= 0) ::close(fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    // pread from offset 0 means the file position the child left behind does not matter.
    std::string read() const {
        std::string text;
        char block[16 * 1024];
        off_t at = 0;
        for (ssize_t n; (n = ::pread(fd, block, sizeof block, at)) > 0; at += n)
            text.append(block, static_cast<size_t>(n));
        return text;
    }
    int fd;
};

// Returns false on an error or a zero-byte write, with errno left from the failed call.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Keeps the last non-empty line after trimming trailing spaces and carriage returns, capped at 200
// bytes. For example, "warn\nfatal: x \r\n\n" gives "fatal: x".
std::string lastLine(const std::string& text) {
    std::string last;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) last = line;
        start = end + 1;
    }
    if (last.size() > 200) last.resize(200);
    return last;
}

}  // namespace

ChildEnd RunChildProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, bool keepOutput, int seconds) {
    ChildEnd end;
    MemoryFile in("child-input"), out("child-output"), errors("child-errors");
    // The child shares this file position, so without the rewind it would start reading at the end
    // and see no input.
    if (in.fd < 0 || out.fd < 0 || errors.fd < 0 || !writeAll(in.fd, input) ||
        ::lseek(in.fd, 0, SEEK_SET) != 0) {
        end.startFailure = std::strerror(errno);
        return end;
    }
    // Discarded output goes to /dev/null instead of a memory file, so a large output costs no
    // memory.
    const int nothing = keepOutput ? -1 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, keepOutput ? out.fd : nothing, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.fd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child starts with no blocked signals and every handler at its default, whatever the
    // parent had blocked or ignored.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    // argv[0] is the path itself. posix_spawn does not search PATH, so program must name the file.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child already holds its own copy, so the parent's descriptor can be closed.
    if (nothing >= 0) ::close(nothing);
    if (started != 0) {
        end.startFailure = std::strerror(started);
        return end;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs. With the 5 ms sleep below, the limit is kept to
        // within a few milliseconds.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            end.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // status stays -1 for a child ended by a signal, and signal stays 0 for one that exited.
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    if (keepOutput) end.output = out.read();
    end.errorLine = lastLine(errors.read());
    return end;
}

std::string DescribeChildEnd(const std::string& who, const ChildEnd& end, int seconds) {
    if (!end.startFailure.empty()) return who + " could not be started: " + end.startFailure;
    // A timed-out child also carries SIGKILL in signal, so this check must come before the crash
    // check.
    if (end.timedOut)
        return who + " took longer than " + std::to_string(seconds) + " seconds and was ended";
    if (end.signal != 0)
        return who + " crashed (signal " + std::to_string(end.signal) + ", " +
               ::strsignal(end.signal) + ")";
    if (end.status == 0) return "";
    return who + " exited with status " + std::to_string(end.status) +
           (end.errorLine.empty() ? "" : ": " + end.errorLine);
}

}  // namespace quillon
