#include "conversion/batch_report.h"

#include <algorithm>
#include <map>

namespace quillon {

const char* StatusName(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::Converted:
            return "converted";
        case DocumentStatus::Failed:
            return "failed";
        case DocumentStatus::Skipped:
            return "skipped";
        case DocumentStatus::Stopped:
            break;
    }
    return "stopped";
}

std::string AllNotes(const DocumentOutcome& outcome) {
    std::string all = outcome.note;
    for (const std::string& note : outcome.readingNotes) all += (all.empty() ? "" : "; ") + note;
    return all;
}

std::string DoneMessage(const std::vector<std::pair<std::string, std::string>>& failures,
                        int documents, const std::string& audio) {
    if (failures.empty()) return kDone;
    std::string text = std::string(kDone) + "\r\n\r\n" + "No " + audio + " file was made for " +
                       std::to_string(failures.size()) + " of " + std::to_string(documents) +
                       (documents == 1 ? " document:" : " documents:") + "\r\n";
    // Documents that failed for the same reason are listed together under it,
    // in the order their reasons first came.
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<std::string>> paths;
    for (const auto& [path, reason] : failures) {
        auto& under = paths[reason];
        if (under.empty()) reasons.push_back(reason);
        under.push_back(path);
    }
    for (const std::string& reason : reasons) {
        const auto& under = paths[reason];
        if (under.size() == 1) {
            text += "\r\n" + under.front() + ": " + reason;
            continue;
        }
        text += "\r\n" + reason + " \u2014 " + std::to_string(under.size()) + " documents:";
        for (const std::string& path : under) text += "\r\n    " + path;
    }
    return text;
}

namespace {

std::string documentLines(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                          bool which) {
    std::string lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (converted[i] == which) lines += "\r\n" + rows[i];
    }
    return lines;
}

}  // namespace

std::string StoppedMessage(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                           const std::vector<std::string>& reasons) {
    const std::string of = " of " + std::to_string(rows.size());
    std::vector<bool> notReached(rows.size());
    std::string failed;
    size_t done = 0, failures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool reason = i < reasons.size() && !reasons[i].empty();
        done += converted[i] ? 1 : 0;
        notReached[i] = !converted[i] && !reason;
        if (!converted[i] && reason) {
            ++failures;
            failed += "\r\n" + rows[i] + ": " + reasons[i];
        }
    }
    std::string text = std::string("Stopped.") + "\r\n\r\n" + "Converted: " + std::to_string(done) +
                       of + documentLines(rows, converted, true);
    if (failures > 0) text += "\r\n\r\nFailed: " + std::to_string(failures) + of + failed;
    const auto left = static_cast<size_t>(std::count(notReached.begin(), notReached.end(), true));
    return text + "\r\n\r\n" + "Not converted: " + std::to_string(left) + of +
           documentLines(rows, notReached, true);
}

std::string CacheNote(const BatchOutcome& outcome) {
    if (outcome.cacheProblem.empty()) return "";
    return "the piece cache was not used: " + outcome.cacheProblem;
}

std::string SandboxNote(const BatchOutcome& outcome) {
    if (outcome.sandboxProblem.empty()) return "";
    return "the word processor runs without its sandbox: " + outcome.sandboxProblem;
}

namespace {

std::string reportText(const BatchOutcome& outcome) {
    if (outcome.stopped) {
        std::vector<std::string> rows, reasons;
        std::vector<bool> converted;
        for (const DocumentOutcome& d : outcome.documents) {
            rows.push_back(d.document);
            converted.push_back(d.status == DocumentStatus::Converted ||
                                d.status == DocumentStatus::Skipped);
            reasons.push_back(d.status == DocumentStatus::Failed ? d.reason : "");
        }
        return StoppedMessage(rows, converted, reasons);
    }
    std::vector<std::pair<std::string, std::string>> failures;
    for (const DocumentOutcome& d : outcome.documents) {
        if (d.status == DocumentStatus::Failed) failures.emplace_back(d.document, d.reason);
    }
    return DoneMessage(failures, static_cast<int>(outcome.documents.size()),
                       AudioName(outcome.format));
}

}  // namespace

std::string BatchReport(const BatchOutcome& outcome) {
    if (!outcome.refusal.empty()) return outcome.refusal;
    std::string text = reportText(outcome);
    std::string notes, reading;
    for (const DocumentOutcome& d : outcome.documents) {
        if (!d.note.empty()) notes += "\r\n" + d.document + ": " + d.note;
        for (const std::string& note : d.readingNotes) reading += "\r\n" + d.document + ": " + note;
    }
    if (!notes.empty()) text += "\r\n\r\nNot spoken in a voice of their own language:" + notes;
    if (!reading.empty()) text += "\r\n\r\nNotes on how they were read:" + reading;
    if (!outcome.sandboxProblem.empty()) {
        text +=
            "\r\n\r\nThe word processor ran without its sandbox: " + outcome.sandboxProblem + ".";
    }
    if (!outcome.cacheProblem.empty())
        text += "\r\n\r\nNo piece was kept for later runs: " + outcome.cacheProblem + ".";
    return text;
}

std::string SameFileMessage(const std::string& documentPath, const std::string& audio) {
    return "Skipped: the " + audio + " file would replace the document itself." +
           std::string("\r\n\r\n") + documentPath;
}

}  // namespace quillon
