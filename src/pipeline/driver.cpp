#include "pipeline/driver.h"

#include <filesystem>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/chunking.h"
#include "pipeline/encoding.h"
#include "pipeline/extraction.h"
#include "pipeline/join.h"
#include "pipeline/paths.h"
#include "pipeline/progress.h"
#include "pipeline/speak.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/event_pump.h"
#include "platform/posix_process.h"

namespace quillon {

namespace {

// True when writing the output would overwrite the document itself.
bool sameFile(const std::string& documentPath, const std::string& outputPath) {
    std::error_code ec;
    return std::filesystem::equivalent(documentPath, outputPath, ec) && !ec;
}

}  // namespace

std::string SameFileMessage(const std::string& documentPath) {
    return "Skipped: the MP3 file would replace the document itself." + std::string("\r\n\r\n") +
           documentPath;
}

std::string OutputPathFor(const std::string& documentPath, ConversionHost& host) {
    const std::string base = RemoveExtension(FileNameOf(documentPath));
    std::string output = ShortPathOf(FolderOf(documentPath)) + "/" + base + ".mp3";
    if (host.Option1()) {
        output = host.FolderText() + "/" + FileNameOf(output);
    } else if (host.Option2()) {
        output = FolderOf(documentPath) + "/" + base + ".mp3";
    }
    return CleanPath(output);
}

void PushButton1_Click(ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Form1.PushButton1_Click");
    if (host.ConversionRunning()) return;  // 100
    trap.step(102, [&] { host.SetConversionRunning(true); });

    bool refused = false;
    trap.step(104, [&] {
        if (host.RowCount() < 1) {
            refused = true;
            ShowInfo(services.dialogs, kNoFilesAdded);  // 242
        }
    });
    if (!refused) {
        trap.step(106, [&] {
            if (!IsFolderPath(host.FolderText()) && !host.Option2()) {
                refused = true;
                ShowInfo(services.dialogs, kFolderMissing);  // 240
            }
        });
    }
    if (refused) {
        trap.step(244, [&] { host.SetConversionRunning(false); });
        return;
    }

    trap.step(108, [&] { host.SetMousePointer(pointer::kHourglass); });
    // The installed encoder is used where it is; nothing is written to the temporary folder.
    trap.step(110, [&] { FindProgram("lame"); });

    int rows = 0;
    trap.step(114, [&] { rows = host.RowCount(); });
    std::string documentPath;
    for (int i = 1; i <= rows; ++i) {
        host.DocumentStarting(i);
        trap.step(116, [&] { host.ProgressTicks = 0; });
        trap.step(118, [&] { host.CurrentFileNumber = i; });
        trap.step(120, [&] { DeleteFileQuietly(TempPath("output.wav")); });
        trap.step(122, [&] { host.SetMousePointer(pointer::kHourglass); });
        trap.step(124, [&] { host.SetProgressValue(DocumentStartValue(i, host.RowCount())); });
        trap.step(126, [&] { host.SetProgressText("Processing: " + FileNameOf(host.RowText(i))); });
        trap.step(128, [&] { YieldEvents(); });
        trap.step(130, [&] { ProgressTick(host, i); });
        trap.step(134, [&] { documentPath = host.RowText(i); });
        // Text left by an earlier, interrupted run must never stand in for this document's.
        trap.step(136, [&] { DeleteFileQuietly(TempPath("output.txt")); });
        trap.step(136, [&] { ReturnDocumentString(documentPath, host, services); });

        bool haveText = false;
        trap.step(138, [&] { haveText = PathHasDate(TempPath("output.txt")); });
        if (!haveText) {
            host.DocumentDone(i, documentPath, "");
            continue;
        }

        std::string output;
        trap.step(154, [&] { output = OutputPathFor(documentPath, host); });
        if (sameFile(documentPath, output)) {
            trap.step(154, [&] { ShowInfo(services.dialogs, SameFileMessage(documentPath)); });
            DeleteFileQuietly(TempPath("output.txt"));
            host.DocumentDone(i, documentPath, "");
            continue;
        }

        trap.step(156, [&] { ProgressTick(host, i); });
        int chunks = 0;
        trap.step(160, [&] { chunks = CutTextFileFSO(TempPath("output.txt"), host, services); });

        for (int j = 1; j <= chunks; ++j) {
            std::string text;
            std::string wav;
            trap.step(164, [&] {
                ProgressTick(host, i);
                text = TempPath("output" + ChunkNumber(j) + ".txt");
                wav = TempPath("output" + ChunkNumber(j) + ".wav");
            });
            trap.step(168, [&] { DeleteFileQuietly(wav); });
            trap.step(170, [&] { SaveToWAV(text, wav, host, services); });
            bool haveWav = false;
            trap.step(172, [&] { haveWav = !wav.empty() && PathHasDate(wav); });
            if (!haveWav) continue;
            trap.step(174, [&] { ProgressTick(host, i); });
            if (chunks == 1) {
                trap.step(180, [&] { WAVToMP3(wav, output, host, services); });
            } else {
                trap.step(182,
                          [&] { WAVToMP3(wav, ChunkMp3Path(TempFolder(), j), host, services); });
            }
            trap.step(184, [&] { DeleteFileQuietly(wav); });
        }

        trap.step(188, [&] { ProgressTick(host, i); });
        if (chunks > 1) {
            trap.step(196, [&] { ProgressTick(host, i); });
            std::string command;
            trap.step(208, [&] { command = JoinCommandText(chunks, TempFolder(), output); });
            trap.step(210, [&] { WriteTextFile(command, TempPath("JoinMP3.bat")); });
            trap.step(212, [&] {
                RunAndWaitWithProgress(JoinProcess(chunks, TempFolder(), output),
                                       services.processes, &host, host.ProgressText(),
                                       host.ProgressValue(), host.RowCount());
            });
            trap.step(214, [&] { DeleteFileQuietly(TempPath("JoinMP3.bat")); });
            for (int k = 1; k <= chunks; ++k) {
                trap.step(218, [&] { DeleteFileQuietly(ChunkMp3Path(TempFolder(), k)); });
            }
        }
        host.DocumentDone(i, documentPath, output);
    }

    trap.step(226, [&] { host.SetMousePointer(pointer::kDefault); });
    trap.step(228, [&] { host.SetProgressValue(0); });
    trap.step(230, [&] { host.SetProgressText(kProgressRestText); });
    trap.step(238, [&] { ShowInfo(services.dialogs, kDone); });
    trap.step(244, [&] { host.SetConversionRunning(false); });
}

}  // namespace quillon
