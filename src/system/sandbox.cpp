#include "system/sandbox.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/failure.h"
#include "system/posix_process.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// Where people's own files are: the sandbox shows each of them empty, so nothing
// a document names there (a linked section, an included file, a frame) is read.
constexpr const char* kUsersFiles[] = {"/home", "/root", "/media", "/mnt", "/srv"};

// Folders the sandbox replaces with empty ones: a path in them must be bound to be seen.
bool hiddenInSandbox(const fs::path& path) {
    for (const char* root :
         {"/tmp", "/run", "/dev", "/proc", "/home", "/root", "/media", "/mnt", "/srv"}) {
        const fs::path r(root);
        auto [end, at] = std::mismatch(r.begin(), r.end(), path.begin(), path.end());
        if (end == r.end() && at != path.end()) return true;
    }
    return false;
}

bool inside(const fs::path& path, const fs::path& folder) {
    auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

}  // namespace

std::vector<std::string> SandboxArguments(const std::string& writableFolder,
                                          const std::vector<std::string>& readablePaths) {
    const fs::path writable = fs::absolute(writableFolder).lexically_normal();
    std::vector<std::string> args = {"--ro-bind", "/",       "/",    "--dev",   "/dev", "--proc",
                                     "/proc",     "--tmpfs", "/tmp", "--tmpfs", "/run"};
    for (const char* folder : kUsersFiles) {
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(folder, ec)))
            args.insert(args.end(), {"--tmpfs", folder});
    }
    args.insert(args.end(), {"--bind", writable.string(), writable.string()});
    // A document is bound where the word processor is told to find it, and where
    // its links lead, when that place is one the sandbox empties.
    for (const auto& path : readablePaths) {
        std::error_code ec;
        const fs::path named = fs::absolute(path, ec).lexically_normal();
        if (ec) continue;
        std::vector<fs::path> places = {named};
        const fs::path real = fs::canonical(named, ec);
        if (!ec && real != named) places.push_back(real);
        for (const auto& at : places) {
            if (!hiddenInSandbox(at) || inside(at, writable)) continue;
            args.insert(args.end(), {"--ro-bind-try", at.string(), at.string()});
        }
    }
    args.insert(args.end(), {"--unshare-all", "--die-with-parent", "--new-session", "--"});
    return args;
}

std::string SandboxTrial(ProcessRunner& processes, const std::string& bwrapProgram,
                         const std::string& writableFolder) {
    const std::string bwrap = FindProgram(bwrapProgram);
    if (bwrap.empty()) return "bubblewrap (" + bwrapProgram + ") is not installed";
    const std::string trueProgram = FindProgram("true");
    if (trueProgram.empty()) return "there is no program \"true\" to try bubblewrap with";
    Invocation trial;
    trial.program = bwrap;
    trial.args = SandboxArguments(writableFolder, {});
    trial.args.push_back(trueProgram);
    trial.stderrPath = (fs::path(writableFolder) / "sandbox-trial.txt").string();
    std::string problem;
    try {
        auto process = processes.Start(trial);
        if (!process->WaitFinished(30 * 1000)) {
            process->Kill();
            problem = "bubblewrap did not finish a trial start";
        } else if (process->ExitCode() != 0) {
            problem = "bubblewrap could not start a program";
            const std::string said = LastLineOf(trial.stderrPath);
            if (!said.empty()) problem += " (it said: " + said + ")";
        }
    } catch (const Failure& f) {
        problem = std::string("bubblewrap could not be started: ") + f.what();
    }
    std::error_code ec;
    fs::remove(trial.stderrPath, ec);
    return problem;
}

}  // namespace quillon
