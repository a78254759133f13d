/*
 * Drives the word processor to save a document as plain text, checks whether there is disk room to
 * cut that text, and tests at startup whether the word processor can be started. ExtractText runs
 * each step under the Trap, which records failures, and returns the first failure as the
 * document's reason. RoomToCut answers "" whenever it cannot measure, so only a measured shortage
 * refuses a document.
 */
#include "conversion/extraction.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/path_names.h"
#include "core/report_locations.h"
#include "core/translation.h"
#include "documents/word_processor.h"
#include "system/temp_folders.h"

namespace quillon {

std::string WordMissingMessage() {
    const std::string gap = "\r\n\r\n";
    return Tr("Extraction",
              "Error 842001. A normal instance of the word processor (LibreOffice) could not be "
              "created.") +
           gap +
           Tr("Extraction",
              "1. Please make sure LibreOffice Writer is installed on this computer.") +
           gap +
           Tr("Extraction",
              "2. Please open LibreOffice Writer normally and make sure a blank document opens "
              "immediately without any interrupting window (such as a LibreOffice Writer file "
              "recovery window).") +
           gap +
           Tr("Extraction",
              "3. Please make sure that when you double-click on a DOC or DOCX file that "
              "LibreOffice Writer opens normally without any interrupting messages.") +
           gap +
           Tr("Extraction",
              "4. All versions of LibreOffice Writer are supported by this software except for "
              "the rare Starter and Student editions.");
}

std::string ExtractText(const std::string& documentPath, const std::string& textPath,
                        Services& services, const WordRun& run) {
    Trap trap(services.dialogs, ReportLocation(where::kExtractText));
    std::unique_ptr<WordApplication> application;
    std::unique_ptr<WordDocument> document;
    // A step whose object an earlier one failed to make is not taken: that
    // failure is the document's reason, reported once.
    const bool started = trap.step(102, [&] { application = services.word.CreateApplication(); });
    if (application) {
        trap.step(106, [&] { document = application->Open(documentPath, run); });
    }
    // Close and Quit depend only on their object existing, so they are still tried after a failed
    // save, and the application is quit even when the document did not open.
    if (document) trap.step(114, [&] { document->SaveAs(textPath, 2); });
    if (document) trap.step(120, [&] { document->Close(); });
    if (application) trap.step(124, [&] { application->Quit(); });
    // The reports keep the word processor's own words; the reason says it plainly.
    if (!started) return kWordNotInstalled;
    // Otherwise this is "" when every step succeeded.
    return trap.firstFailure();
}

std::string RoomToCut(const std::string& textPath) {
    std::error_code ec;
    const auto needed = std::filesystem::file_size(textPath, ec);
    struct statvfs vfs {};
    // If the file size or the free space cannot be read, nothing is refused.
    if (ec || ::statvfs(FolderOf(textPath).c_str(), &vfs) != 0) return "";
    // Root may also use the blocks the file system reserves; other users get only the available
    // blocks.
    const auto blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    // For example, an 819200-byte text needs 819200 + 102400 + 65536 = 987136 bytes free.
    const auto room = static_cast<std::uintmax_t>(blocks) * vfs.f_frsize;
    // The pieces may come out a little longer than the text (pronunciations).
    if (room >= needed + needed / 8 + 64 * 1024) return "";
    // Sizes are shown in whole KB, rounded down.
    return "no space left in the temporary folder " + TempFolder() + " to cut the text (" +
           std::to_string(needed / 1024) + " KB of text, " + std::to_string(room / 1024) +
           " KB free)";
}

bool CheckWordInstalled(Services& services) {
    std::unique_ptr<WordApplication> application;
    // Any exception counts as "cannot be started" and leads to the message below.
    try {
        application = services.word.CreateApplication();
    } catch (...) {
    }
    if (application) {
        try {
            application->Quit();
        } catch (...) {
        }
        // A failed Quit is ignored, because the application did start.
        return true;
    }
    ShowInfo(services.dialogs, WordMissingMessage());
    return false;
}

}  // namespace quillon
