#pragma once

#include <string>

namespace quillon {

// The end-of-batch report as its box shows it. A report that lists more
// documents than a box can hold on a small screen keeps its first lines as
// they are and moves the list into the box's scrollable details; its text then
// says how many documents were converted and where their MP3s are.
struct ReportBox {
    std::string text;
    std::string details;  // empty: the whole report is the text
};

// `converted` of `documents` have an MP3, `place` says where ("in /out/" or
// "beside their documents").
ReportBox ReportForDisplay(const std::string& report, int converted, int documents,
                           const std::string& place);

// Documents a report may list in its text; more go to the details.
inline constexpr int kDocumentsListedInText = 5;

}  // namespace quillon
