/*
 * Turns a process's end into words and reads the last line a program wrote to its error file; it
 * also gives RunningProcess a WaitFinished for runners that have no exit notification.
 * DescribeProcessEnd picks one reason from a ProcessEnd, and RecordEnd fills that ProcessEnd's
 * error line through LastLineOf.
 */
#include "system/process.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "system/event_pump.h"

namespace quillon {

bool RunningProcess::WaitFinished(int milliseconds) {
    // Without an exit notification: one poll, then the wait.
    YieldEvents();
    // After YieldEvents, any ExitCode other than kStillActive (259) means the process has ended.
    if (ExitCode() != kStillActive) return true;
    // The whole span is slept even if the process ends partway through; that end is reported by
    // the next call.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return false;
}

std::string LastLineOf(const std::string& path) {
    if (path.empty()) return "";
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        // Progress output rewrites its line with CR; the last piece is what stood.
        const auto cr = line.find_last_of('\r', line.size() > 1 ? line.size() - 2 : 0);
        if (cr != std::string::npos && cr + 1 < line.size()) line = line.substr(cr + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) last = line;
    }
    if (last.size() > 200) last.resize(200);
    return last;
}

std::string DescribeSignalEnd(const std::string& who, int signal) {
    bool crashed = false;
    // These signals come from the program's own fault; any other signal counts as being ended from
    // outside.
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
        crashed |= signal == s;
    const char* name = ::strsignal(signal);
    const std::string which =
        "signal " + std::to_string(signal) + (name != nullptr ? std::string(", ") + name : "");
    return who + (crashed ? " crashed (" : " was ended (") + which + ")";
}

std::string DescribeProcessEnd(const std::string& program, const ProcessEnd& end) {
    // The checks run in this order, so a start failure or a stop wins over any exit code, and a
    // stop never gets error output appended.
    if (!end.startFailure.empty()) return program + " could not be started: " + end.startFailure;
    if (end.stopped) return program + " was stopped";
    std::string text;
    if (end.timedOut) {
        text = program + " took longer than " + std::to_string(end.timeLimitSeconds) +
               " seconds and was ended";
    } else if (end.signal != 0) {
        text = program + " was killed by signal " + std::to_string(end.signal);
        if (const char* name = ::strsignal(end.signal)) text += std::string(" (") + name + ")";
    } else if (end.exitCode != 0) {
        text = program + " exited with status " + std::to_string(end.exitCode);
    } else {
        return "";
    }
    // Example: exitCode 1 with errorOutput "no input" gives "<program> exited with status 1: no
    // input".
    if (!end.errorOutput.empty()) text += ": " + end.errorOutput;
    return text;
}

}  // namespace quillon
