// quillon-keeper: runs one program for the converter and keeps its process
// group. The converter starts this small program rather than forking its own
// large process twice: it leads the group it was started in, runs the program
// in a child of the same group, and when the converter dies the kernel signals
// it and it ends the whole group, so nothing the program started outlives the
// converter. It ends as the program did.
//
//   quillon-keeper CONVERTER-PID FILES-LIMIT PROGRAM [ARGUMENT...]
//
// FILES-LIMIT is the limit of open files the program gets back ("-" keeps
// this one's). Descriptor 3 is the converter's report pipe: when the program
// cannot be started, its errno goes there.
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kReportFd = 3;

void endGroup(int) {
    ::kill(0, SIGKILL);
}

[[noreturn]] void failStart(int error) {
    [[maybe_unused]] auto n = ::write(kReportFd, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        static const char usage[] =
            "Usage: quillon-keeper CONVERTER-PID FILES-LIMIT PROGRAM "
            "[ARGUMENT...]\nRun by Quillon Converter.\n";
        [[maybe_unused]] auto n = ::write(STDERR_FILENO, usage, sizeof usage - 1);
        failStart(EINVAL);
    }
    const pid_t converter = static_cast<pid_t>(std::strtol(argv[1], nullptr, 10));
    ::setpgid(0, 0);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = endGroup;
    ::sigaction(SIGTERM, &action, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != converter) endGroup(0);

    const pid_t program = ::fork();
    if (program == 0) {
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &action, nullptr);
        if (std::strcmp(argv[2], "-") != 0) {
            struct rlimit files {};
            if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
                files.rlim_cur = std::strtoull(argv[2], nullptr, 10);
                ::setrlimit(RLIMIT_NOFILE, &files);
            }
        }
        ::fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
        ::execv(argv[3], argv + 3);
        failStart(errno);
    }
    if (program < 0) failStart(errno);  // out of processes
    // The keeper holds none of the converter's files: a pipe's write end kept
    // open here would keep its reader waiting for an end that never comes.
    ::syscall(SYS_close_range, 0U, ~0U, 0U);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0) {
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
