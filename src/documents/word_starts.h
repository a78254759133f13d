#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/stop.h"
#include "documents/word_output.h"
#include "system/process.h"

// How the word processor and the book reader are started: in bubblewrap's
// sandbox when it can run, with their home, caches and temporary files in the
// run's folder, each document through a name of its own, bounded in time.
namespace quillon {

// How a wait for the word processor ended; a stop or the time limit ends its
// process group.
enum class WordEnd { Exited, Stopped, TimedOut };
WordEnd WaitForWord(RunningProcess& process, std::chrono::steady_clock::time_point deadline,
                    const StopSignal& stop);

// A document's full path, by which its text is known in a batch.
std::string DocumentKey(const std::string& documentPath);
// The file name LibreOffice gives the document it saves (an OpenDocument text),
// and the one the book reader gives its words.
std::string SavedNameOf(const std::string& documentPath);
std::string TextNameOf(const std::string& documentPath);
// The run's own link to the document that the word processor is given (see word_starts.cpp).
std::string NameForWord(const std::filesystem::path& run, const std::string& document);
std::string FileNameOfProgram(const std::string& program);
// An empty private folder at `folder`, whatever was there.
void MakeEmptyFolder(const std::filesystem::path& folder);

// How the word processor (and the book reader) is started; one for the word
// processor's life, shared by its applications and its read-ahead.
class WordStarts {
  public:
    WordStarts(ProcessRunner& runner, std::string word, std::string sandbox)
        : processes(runner), program(std::move(word)), sandboxProgram(std::move(sandbox)) {}

    ProcessRunner& processes;
    std::string program;
    std::string sandboxProgram;
    bool settled = false;
    std::string bwrap;  // empty when the starts go without the sandbox
    std::string problem;

    // The sandbox is tried once, before the first start, writing only in `folder`.
    void settle(const std::string& folder);

    // A start of the word processor with `args`, reading `documents`.
    Invocation invocation(const std::filesystem::path& run, std::vector<std::string> args,
                          const std::vector<std::string>& documents, ErrorOutput& errors);

    // A start of `name`, found at `found`, in the sandbox when it can have one.
    Invocation invocationOf(const std::string& name, const std::string& found,
                            const std::filesystem::path& run, std::vector<std::string> args,
                            std::vector<std::string> documents, ErrorOutput& errors);

    // True when bubblewrap itself refused a start the trial let through (it
    // alone wrote then, and its lines begin "bwrap: "): the rest of the starts
    // go without it, and the problem says why.
    bool sandboxRefused(const Invocation& invocation, int exitCode, const ErrorOutput& errors);

    // Starts a child (again without the sandbox when bubblewrap refuses it) and
    // waits for its end within `limit` seconds; a stop or the limit ends it.
    // `who` names it in the reasons. A signal that ended the child (passed on
    // by bubblewrap or a start script as a status of 128 + the signal) is the
    // end's signal.
    ProcessEnd StartAndWait(const std::function<Invocation()>& invocationOf, int limit,
                            ErrorOutput& errors, const std::string& who, const StopSignal& stop);
};

}  // namespace quillon
