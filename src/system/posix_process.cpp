#include "system/posix_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

    const std::string keeper = PackageProgram(kProcessKeeperName);
    if (keeper.empty())
        throw Failure(errors::kFileNotFound, std::string(kProcessKeeperName) + " is missing");
    // The keeper's own arguments, then the program's.
    const std::string converter = std::to_string(::getpid());
    const std::string filesLimit =
        g_childFilesSet ? std::to_string(g_childFiles.rlim_cur) : std::string("-");
    std::vector<char*> keeperArgv{const_cast<char*>(keeper.c_str()),
                                  const_cast<char*>(converter.c_str()),
                                  const_cast<char*>(filesLimit.c_str())};
    keeperArgv.insert(keeperArgv.end(), argv.begin(), argv.end());

    int report[2];  // the keeper writes errno here when the program cannot start
    // Out of descriptors or processes: the system's own words say so.
    if (::pipe2(report, O_CLOEXEC) != 0) throw Failure(errors::kFileNotFound, std::strerror(errno));
    // A spawn shares the converter's memory until the keeper starts, so a
    // start costs the same however large the converter is. The keeper holds
    // only its standard streams and the report pipe; whatever else the
    // converter has open, made close-on-exec or not, stays here.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&files, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&files, stderrFd, 2);
    posix_spawn_file_actions_adddup2(&files, report[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&files, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (int signal : {SIGINT, SIGHUP, SIGPIPE, SIGCHLD, SIGTERM}) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, keeper.c_str(), &files, &attributes, keeperArgv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(report[1]);
    if (spawnError != 0) {
        ::close(report[0]);
        throw Failure(errors::kFileNotFound, std::strerror(spawnError));
    }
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
