#include "conversion/extraction.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "conversion/conversion_host.h"
#include "conversion/paths.h"
#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "documents/word_processor.h"
#include "system/environment.h"

namespace quillon {

std::string WordMissingMessage() {
    const std::string gap = "\r\n\r\n";
    return "Error 842001. A normal instance of the word processor (LibreOffice) could not be "
           "created." +
           gap + "1. Please make sure LibreOffice Writer is installed on this computer." + gap +
           "2. Please open LibreOffice Writer normally and make sure a blank document opens "
           "immediately without any interrupting window (such as a LibreOffice Writer file "
           "recovery window)." +
           gap +
           "3. Please make sure that when you double-click on a DOC or DOCX file that "
           "LibreOffice Writer opens normally without any interrupting messages." +
           gap +
           "4. All versions of LibreOffice Writer are supported by this software except for the "
           "rare Starter and Student editions.";
}

std::string ExtractText(const std::string& documentPath, ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kExtractText));
    std::unique_ptr<WordApplication> application;
    std::unique_ptr<WordDocument> document;
    auto hourglass = [&](int line) {
        trap.step(line, [&] { host.SetMousePointer(pointer::kHourglass); });
    };

    // A step whose object an earlier one failed to make is not taken: that
    // failure is the document's reason, reported once.
    hourglass(100);
    const bool started = trap.step(102, [&] { application = services.word.CreateApplication(); });
    hourglass(104);
    if (application) {
        trap.step(106, [&] { document = application->Open(documentPath); });
    }
    hourglass(112);
    if (document) trap.step(114, [&] { document->SaveAs(TempPath("output.txt"), 2); });
    hourglass(118);
    if (document) trap.step(120, [&] { document->Close(); });
    hourglass(122);
    if (application) trap.step(124, [&] { application->Quit(); });
    hourglass(126);
    // The reports keep the word processor's own words; the reason says it plainly.
    if (!started) return kWordNotInstalled;
    return trap.firstFailure();
}

std::string RoomToCut(const std::string& textPath) {
    std::error_code ec;
    const auto needed = std::filesystem::file_size(textPath, ec);
    struct statvfs vfs {};
    if (ec || ::statvfs(FolderOf(textPath).c_str(), &vfs) != 0) return "";
    const auto blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    const auto room = static_cast<std::uintmax_t>(blocks) * vfs.f_frsize;
    // The pieces may come out a little longer than the text (pronunciations).
    if (room >= needed + needed / 8 + 64 * 1024) return "";
    return "no space left in the temporary folder " + TempFolder() + " to cut the text (" +
           std::to_string(needed / 1024) + " KB of text, " + std::to_string(room / 1024) +
           " KB free)";
}

bool CheckWordInstalled(Services& services) {
    std::unique_ptr<WordApplication> application;
    try {
        application = services.word.CreateApplication();
    } catch (...) {
    }
    if (application) {
        try {
            application->Quit();
        } catch (...) {
        }
        return true;
    }
    ShowInfo(services.dialogs, WordMissingMessage());
    return false;
}

}  // namespace quillon
