#pragma once

#include <string>

#include "conversion/batch_report.h"
#include "conversion/batch_types.h"
#include "ui/end_report_dialog.h"

namespace quillon {

// The end-of-batch report as its box shows it. A report that lists more
// documents than a box can hold on a small screen keeps its first lines as
// they are and moves the list into the box's scrollable details; its text then
// says how many documents were converted and where their MP3s are.
struct ReportBox {
    std::string text;
    std::string details;  // empty: the whole report is the text
    // How many were converted and where, for a report whose text does not say.
    std::string where;
};

inline constexpr const char* kBesideTheirDocuments = "beside their documents";

// "2 of 5 documents were converted; the MP3 files are in /out/." (without a
// place, the count alone); `audio` names the files ("MP3", "M4B"), `subtitles`
// the subtitles made beside them ("SRT"; none when empty). After a stop,
// whose report counts the documents already, it says only that the batch was
// stopped and where the files are.
std::string ConvertedLine(int converted, int documents, const std::string& place,
                          const std::string& audio = "MP3", const std::string& subtitles = "",
                          bool stopped = false);

// `converted` of `documents` have an MP3, `place` says where ("in /out/" or
// "beside their documents").
ReportBox ReportForDisplay(const BatchSummary& report, int converted, int documents,
                           const std::string& place, const std::string& audio = "MP3",
                           const std::string& subtitles = "", bool stopped = false);

// The closing report of a batch whose MP3s went as `settings` say: its title
// says how many failed when any did, with a warning; "Open Folder" opens the one
// folder that holds the MP3s, when there is one.
EndReport EndReportFor(const BatchOutcome& outcome, const BatchSettings& settings);

// Documents a report may list in its text; more go to the details.
inline constexpr int kDocumentsListedInText = 5;

}  // namespace quillon
