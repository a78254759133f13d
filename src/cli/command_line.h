#pragma once

// cli/: quillon-convert: its options, its progress line and what it prints
// from a batch's outcomes. Uses app and everything below it.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/progress_line.h"
#include "conversion/batch.h"

namespace quillon {

class SettingsStore;
class SpeechEngine;
class WordProcessor;
class ProcessRunner;
class StopSignal;

// The outside things the front end works through.
struct CommandLineServices {
    SettingsStore& settings;  // read only
    SpeechEngine& speech;
    WordProcessor& word;
    ProcessRunner& processes;
    // What ends the batch early: the program's signal handlers request it.
    const StopSignal* stop = nullptr;
};

// Converts every document the command line names through the batch engine.
// Prints each MP3 written (or with --json, one JSON line per document) on `out`,
// progress and every document without an MP3 (with the reason) on `err`. `in`
// is read for "--files-from -". Returns the exit code.
int RunCommandLine(const std::vector<std::string>& args, CommandLineServices& services,
                   std::ostream& out, std::ostream& err, bool errIsTerminal,
                   std::istream* in = nullptr);

// One document's outcome as the JSON line of --json (without the line end).
std::string OutcomeJson(const DocumentOutcome& outcome);

}  // namespace quillon
