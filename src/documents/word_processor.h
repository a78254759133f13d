#pragma once

// documents/: text and headings out of documents: the word processor with
// its read-ahead, the book reader's client, heading placement, checks on input
// (content, passwords), the language of a text. Uses core and system.

#include <memory>
#include <string>
#include <vector>

namespace quillon {

class RunFolder;
class StopSignal;

// The run a word processor works for: its folder, where the word processor's
// profile, texts and temporary files live, and what stops it.
struct WordRun {
    const RunFolder& folder;
    const StopSignal& stop;
};

class WordDocument {
  public:
    virtual ~WordDocument() = default;
    // Saves the document's plain text (format 2: one line per paragraph, UTF-8).
    virtual void SaveAs(const std::string& path, int fileFormat) = 0;
    virtual void Close() = 0;
};

class WordApplication {
  public:
    virtual ~WordApplication() = default;
    // Throws Failure with a description when the document cannot be opened.
    virtual std::unique_ptr<WordDocument> Open(const std::string& documentPath,
                                               const WordRun& run) = 0;
    virtual void Quit() = 0;
};

class WordProcessor {
  public:
    virtual ~WordProcessor() = default;
    // Throws Failure 429 when no instance can be created.
    virtual std::unique_ptr<WordApplication> CreateApplication() = 0;
    // Readies the text of several documents of the run with as few starts as
    // it can, ahead of their turn; Open then hands a readied text over without
    // a start of its own. A document that fails here is left to Open, which
    // tries it alone. What is read ahead ends with the run.
    virtual void ReadAhead(const std::vector<std::string>& /*documentPaths*/,
                           const WordRun& /*run*/) {}
    // True when the document's text is readied, so Open hands it over with no
    // start and nothing to report.
    virtual bool ReadiedAhead(const std::string& /*documentPath*/) { return false; }
    // Empty when the word processor runs sandboxed (no network, writing only in
    // the run's folder); otherwise why it runs without, for the front ends to say
    // once. Settled by the first call, which may try a start.
    virtual std::string SandboxProblem() { return ""; }
};

}  // namespace quillon
