#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/word_processor.h"

namespace quillon {

class ProcessRunner;
class ReadAheadQueue;
class WordStarts;
struct ReadiedTexts;

// For a plain-text document (".txt", any case): the import filter that tells
// LibreOffice the document's encoding, as detected from its bytes. Empty for
// every other document, which LibreOffice recognises by itself. A call that
// passes it applies it to every document named in that call.
std::string PlainTextImportFilter(const std::string& documentPath);

// The arguments that have LibreOffice save a document as an OpenDocument text
// into a folder, with its own profile; the book reader then reads its words
// (notes, descriptions, boxes and tracked changes as a reader reads them),
// which the plain-text export loses or garbles.
std::vector<std::string> TextConversionArguments(const std::string& profileFolder,
                                                 const std::string& outputFolder,
                                                 const std::string& documentPath);
// The same for several documents in one call; they share the first one's
// import filter.
std::vector<std::string> TextConversionArguments(const std::string& profileFolder,
                                                 const std::string& outputFolder,
                                                 const std::vector<std::string>& documentPaths);

// Documents split into the calls that read them ahead, in the order of their
// first document: one import filter per call, at most kReadAheadDocuments
// documents (kFirstReadAheadDocuments in the first call, so the first MP3
// comes soon) and kReadAheadBytes of them each. Documents of one name share a
// call (each is given a name of its own); a document listed twice is read once.
inline constexpr size_t kFirstReadAheadDocuments = 8;
inline constexpr size_t kReadAheadDocuments = 64;
inline constexpr std::uintmax_t kReadAheadBytes = 8 * 1024 * 1024;
std::vector<std::vector<std::string>> ConversionGroups(const std::vector<std::string>& documents);

// Seconds the word processor may take on a document of this size before its
// process group is ended.
int WordTimeLimitSeconds(std::uintmax_t documentBytes);
int SetWordTimeLimitForTesting(int seconds);  // 0: the rule above

// The word processor on LibreOffice run headless: one start for each group of
// documents read ahead (see ConversionGroups; the first group before the batch
// speaks, each next one while the one before is spoken), one start for a
// document that is not. The profile and
// the staging folders live in the run's folder; the profile is kept between the
// documents of a run because a first start is slow. Its exit status is read; a
// stop request or the time limit ends its process group.
//
// Each start runs in a bubblewrap sandbox (see SandboxArguments): no network,
// nothing writable but the run's folder, where its home, caches and temporary
// files are too. Where bubblewrap is missing or cannot start a program it runs
// as it is, still with those folders and a profile that blocks linked content.
class LibreOfficeWordProcessor : public WordProcessor {
  public:
    // `sandboxProgram` is the bubblewrap program looked up on PATH; tests name
    // one that is not there to have the starts without it.
    explicit LibreOfficeWordProcessor(ProcessRunner& processes, std::string program = "soffice",
                                      std::string sandboxProgram = "bwrap");
    std::unique_ptr<WordApplication> CreateApplication() override;
    void ReadAhead(const std::vector<std::string>& documentPaths, const WordRun& run) override;
    bool ReadiedAhead(const std::string& documentPath) override;
    std::string SandboxProblem() override;

  private:
    ProcessRunner& processes_;
    // How it is started (word_starts.h), shared with the applications made;
    // the texts read ahead and the groups still to be read (read_ahead.h).
    std::shared_ptr<WordStarts> starts_;
    std::shared_ptr<ReadiedTexts> readied_;
    std::shared_ptr<ReadAheadQueue> ahead_;
};

}  // namespace quillon
