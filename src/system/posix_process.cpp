#include "system/posix_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/failure.h"
#include "system/event_pump.h"

extern char** environ;

namespace quillon {

namespace {

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

class PosixProcess : public RunningProcess {
  public:
    // The pidfd becomes readable when the child ends, so a wait sees the exit
    // as it happens.
    explicit PosixProcess(pid_t pid)
        : pid_(pid), exitFd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
        if (exitFd_ >= 0) ::fcntl(exitFd_, F_SETFD, FD_CLOEXEC);
    }
    ~PosixProcess() override {
        // A child nobody waits for any more ends with its owner, never left behind.
        if (!finished_) Kill();
        if (exitFd_ >= 0) ::close(exitFd_);
    }

    bool WaitFinished(int milliseconds) override {
        if (Finished()) return true;
        if (exitFd_ < 0) return RunningProcess::WaitFinished(milliseconds);
        WaitReadable(exitFd_, milliseconds);
        return Finished();
    }

    int ExitNotifier() override { return exitFd_; }

    bool Finished() override {
        if (finished_) return true;
        int status = 0;
        pid_t r = 0;
        while ((r = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == 0) return false;
        record(r, status);
        return true;
    }

    int ExitCode() override { return Finished() ? exitCode_ : kStillActive; }
    int TermSignal() override { return Finished() ? signal_ : 0; }

    void Kill() override {
        if (finished_) return;
        ::kill(-pid_, SIGKILL);  // the whole group: whatever the program started too
        ::kill(pid_, SIGKILL);
        int status = 0;
        pid_t r = 0;
        while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        record(r, status);
    }

  private:
    void record(pid_t r, int status) {
        finished_ = true;
        if (r < 0) {
            exitCode_ = 0;  // the exit code cannot be read: treated as ended
        } else if (WIFEXITED(status)) {
            exitCode_ = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            signal_ = WTERMSIG(status);
            exitCode_ = 128 + signal_;
        }
    }

    pid_t pid_;
    int exitFd_;
    bool finished_ = false;
    int exitCode_ = kStillActive;
    int signal_ = 0;
};

// The limit of open files the converter was given, which its programs get back:
// some close every descriptor up to the limit when they start.
struct rlimit g_childFiles {};
bool g_childFilesSet = false;

// The keeper's answer to its parent's death: the whole group goes, also what the
// program started in turn.
void endGroup(int) {
    ::kill(0, SIGKILL);
}

// Runs in the forked child, so only async-signal-safe calls. The child leads a
// new process group and keeps it: the program runs in a grandchild of the same
// group, and when the converter dies the kernel signals the keeper, which ends
// the group, so nothing the program started outlives the converter. The keeper
// ends as the program did.
[[noreturn]] void runChild(pid_t parent, const char* program, char* const* argv, char* const* envp,
                           int in, int out, int err, int report, int highestFd) {
    ::setpgid(0, 0);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    for (int signal : {SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) ::sigaction(signal, &action, nullptr);
    action.sa_handler = endGroup;
    ::sigaction(SIGTERM, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) endGroup(0);

    const pid_t program_pid = ::fork();
    if (program_pid == 0) {
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &action, nullptr);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The program holds only what it is given: whatever else the converter
        // has open, made close-on-exec or not, closes at the exec.
        if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (int fd = 3; fd <= highestFd; ++fd) {
                if (fd != report) ::close(fd);
            }
        }
        if (g_childFilesSet) ::setrlimit(RLIMIT_NOFILE, &g_childFiles);
        ::execve(program, argv, envp);
        const int e = errno;
        [[maybe_unused]] auto n = ::write(report, &e, sizeof e);
        ::_exit(127);
    }
    // The keeper holds none of the converter's files: a pipe's write end kept
    // open here would keep its reader waiting for an end that never comes.
    if (program_pid < 0) {
        const int e = errno;  // out of processes: the parent tells the system's reason
        [[maybe_unused]] auto n = ::write(report, &e, sizeof e);
        ::_exit(127);
    }
    ::syscall(SYS_close_range, 0U, ~0U, 0U);
    int status = 0;
    while (::waitpid(program_pid, &status, 0) < 0) {
        if (errno != EINTR) ::_exit(127);
    }
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

int openOutput(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

}  // namespace

void ResetInheritedProcessState() {
    // A closed standard stream would hand its number to the next file opened.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int opened = ::open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
    // An ignored SIGCHLD (or one that asks not to wait) lets the kernel reap
    // the children, and then no exit status can be read.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &action, nullptr);
    // A reader that went away must not end the converter: the write fails and says so.
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    ::sigprocmask(SIG_UNBLOCK, &child, nullptr);
    // Encoders, pipes and memory files at once: take all the descriptors allowed.
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        g_childFiles = files;
        g_childFilesSet = true;
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

std::unique_ptr<RunningProcess> PosixProcessRunner::Start(const Invocation& invocation) {
    const std::string program = FindProgram(invocation.program);
    if (program.empty()) throw Failure(errors::kFileNotFound, "File not found");

    std::vector<std::string> argStrings;
    argStrings.push_back(program);
    argStrings.insert(argStrings.end(), invocation.args.begin(), invocation.args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The converter's environment with the invocation's variables in place of its own.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, v] : invocation.environment) replaced = replaced || n == name;
        if (!replaced) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : invocation.environment)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Everything the child needs is opened here: between fork and exec only
    // async-signal-safe calls are allowed.
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    Fd out(invocation.stdoutPath.empty() ? -1 : openOutput(invocation.stdoutPath));
    Fd err(invocation.stderrPath.empty() ? -1 : openOutput(invocation.stderrPath));
    if (devNull.get() < 0 || (!invocation.stdoutPath.empty() && out.get() < 0) ||
        (!invocation.stderrPath.empty() && err.get() < 0)) {
        throw Failure(errors::kPermissionDenied,
                      std::string("Cannot open the program's output: ") + std::strerror(errno));
    }
    const int stdoutFd = out.get() >= 0             ? out.get()
                         : invocation.stdoutFd >= 0 ? invocation.stdoutFd
                                                    : devNull.get();
    const int stderrFd = err.get() >= 0             ? err.get()
                         : invocation.stderrFd >= 0 ? invocation.stderrFd
                                                    : devNull.get();
    const int stdinFd = invocation.stdinFd >= 0 ? invocation.stdinFd : devNull.get();

    int report[2];  // the child writes errno here when exec fails
    // Out of descriptors or processes: the system's own words say so.
    if (::pipe2(report, O_CLOEXEC) != 0) throw Failure(errors::kFileNotFound, std::strerror(errno));
    const pid_t parent = ::getpid();
    struct rlimit files {};
    const int highestFd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                              ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 1
                              : 65535;
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(parent, program.c_str(), argv.data(), envp.data(), stdinFd, stdoutFd, stderrFd,
                 report[1], highestFd);
    const int forkError = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        throw Failure(errors::kFileNotFound, std::strerror(forkError));
    }
    ::setpgid(pid, pid);  // also here, so a stop right after the start reaches the group
    int childErrno = 0;
    ssize_t n = 0;
    while ((n = ::read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    auto process = std::make_unique<PosixProcess>(pid);
    if (n > 0) {
        process->Kill();  // reaps the child that could not exec
        throw Failure(errors::kFileNotFound,
                      childErrno == ENOENT ? "File not found" : std::strerror(childErrno));
    }
    return process;
}

}  // namespace quillon
