#pragma once

#include <string>
#include <utility>
#include <vector>

#include "conversion/batch_types.h"
#include "core/translation.h"

// What a batch says of itself in words: its report, its refusals, and the
// words of each outcome.
namespace quillon {

// Texts of the batch.
// A refusal is kept in English, to be told apart, and translated where it is shown.
inline constexpr const char* kNoFilesAdded = QUILLON_TR_NOOP("Batch", "No files added.");
inline constexpr const char* kFolderMissing =
    QUILLON_TR_NOOP("Batch", "Folder does not exist. Please select another folder.");
inline constexpr const char* kDone = QUILLON_TR_NOOP("Report", "Done.");
inline constexpr const char* kNoSpeakableText = "no speakable text";

// What "status" says of a document in the front end's JSON lines.
const char* StatusName(DocumentStatus status);

// Every note on a converted document, the voice's first, in one line: "a; b".
std::string AllNotes(const DocumentOutcome& outcome);

// The end-of-batch report as each front end renders it: paragraphs, each a
// heading and the lines listed under it.
struct ReportLine {
    std::string text;
    bool document = true;  // names a document; false: heads a group of them
};
struct ReportParagraph {
    std::string heading;  // empty: the paragraph is all list
    std::vector<ReportLine> listed;
};
struct BatchSummary {
    std::vector<ReportParagraph> paragraphs;
};

// "Done." with every document that gave no audio and why, or after a stop,
// "Stopped." with those converted and those not; then the notes on documents
// converted, and that the word processor ran without its sandbox or the piece
// cache could not be used, when so. A refused batch is its refusal alone.
BatchSummary SummarizeBatch(const BatchOutcome& outcome);

// The summary as one text: a paragraph's heading and its lines a line each,
// a blank line between paragraphs (CRLF), as a message box shows it.
std::string SummaryText(const BatchSummary& summary);

// The report's text: SummaryText(SummarizeBatch(outcome)).
std::string BatchReport(const BatchOutcome& outcome);

// "the word processor runs without its sandbox: <why>"; empty when it did not.
std::string SandboxNote(const BatchOutcome& outcome);

// "the piece cache was not used: <why>"; empty when it was, or was not asked for.
std::string CacheNote(const BatchOutcome& outcome);

// The parts of the report, as the front ends and tests build them. `audio`
// names the audio files ("MP3", "M4B").
BatchSummary DoneSummary(const std::vector<std::pair<std::string, std::string>>& failures,
                         int documents, const std::string& audio = "MP3");
std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents, const std::string& audio = "MP3");
// `reasons`: why each row that failed before the stop gave no audio ("" for the
// others); those are listed apart, with their reasons, from those not reached.
BatchSummary StoppedSummary(const std::vector<std::string>& rows,
                            const std::vector<bool>& converted,
                            const std::vector<std::string>& reasons = {});
std::string StoppedMessage(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                           const std::vector<std::string>& reasons = {});

// Shown when a document's MP3 would replace the document itself.
std::string SameFileMessage(const std::string& documentPath, const std::string& audio = "MP3");

}  // namespace quillon
