/*
 * Tests StartConversion, which turns the window's rows, output place and folder into a batch. An
 * empty list or a missing folder is refused with a message, the running flag is cleared and the
 * pointer is reset. Nothing at all happens while something already runs. A document that is itself
 * the MP3 it would produce is refused while the next row still converts. A leftover text in the
 * temporary folder is never used as a missing document's words. RecordingHost holds the inputs
 * StartConversion reads and records the flag, pointer and outputs it sets, and the dialogs record
 * each message shown.
 */
#include <gtest/gtest.h>

#include "app/start_conversion.h"
#include "conversion/batch_report.h"
#include "core/path_names.h"
#include "pipeline_support.h"

namespace quillon {
namespace {

// A word processor that "extracts" a fixed text from any document.
class FixedTextWord : public WordProcessor {
  public:
    // Each call gives a new application whose Open returns a document that saves "hello.\n"
    // wherever it is asked, whatever path was opened, so speech has a short known text.
    std::unique_ptr<WordApplication> CreateApplication() override {
        struct Doc : WordDocument {
            void SaveAs(const std::string& path, int) override {
                std::ofstream(path) << "hello.\n";
            }
            void Close() override {}
        };
        struct App : WordApplication {
            std::unique_ptr<WordDocument> Open(const std::string&, const WordRun&) override {
                return std::make_unique<Doc>();
            }
            void Quit() override {}
        };
        return std::make_unique<App>();
    }
};

TEST(StartConversion, RefusesAnEmptyListOrAMissingFolderWithItsMessageAndClearsTheFlag) {
    struct Case {
        std::vector<std::string> rows;
        OutputPlace place;
        std::string folder;
        std::string message;
    };
    test::TempDir dir;
    const std::vector<Case> cases = {
        {{}, OutputPlace::BesideEachDocument, "", "No files added."},
        {{"/x.docx"},
         OutputPlace::IntoFolder,
         dir.file("missing"),
         "Folder does not exist. Please select another folder."},
    };
    for (const auto& c : cases) {
        // Fresh services and host for each case, so one case's messages do not carry into the
        // next.
        test::RealServices real(dir);
        test::RecordingHost host;
        host.rows = c.rows;
        host.place = c.place;
        host.folder = c.folder;
        StartConversion(host, real.services);
        EXPECT_EQ(real.dialogs.messages(), (std::vector<std::string>{c.message}));
        EXPECT_FALSE(host.running);
        // After a refusal the pointer must also be back to its default.
        EXPECT_EQ(host.pointerValue, pointer::kDefault);
    }
}

TEST(StartConversion, DoesNothingWhileABatchOrTestSpeechRuns) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    // A set running flag stands for a batch or test speech in progress; StartConversion must show
    // nothing and leave the flag set.
    host.running = true;
    StartConversion(host, real.services);
    EXPECT_TRUE(real.dialogs.messages().empty());
    EXPECT_TRUE(host.running);
}

TEST(StartConversion, NeverLetsAnMp3ReplaceTheDocumentItselfAndGoesOnWithTheNext) {
    test::TempDir dir;
    test::RealServices real(dir);
    FixedTextWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    // With the host's default place the MP3 goes beside each document, as next.mp3 below shows, so
    // song.mp3 would be written over itself.
    const std::string song = dir.write("song.mp3", "ID3 precious music");
    const std::string next = dir.write("next.txt", "x");
    test::RecordingHost host;
    host.rows = {song, next};
    StartConversion(host, services);
    EXPECT_EQ(test::ReadBytes(song), "ID3 precious music");
    // One message when the clash is found, then the closing report listing the refused document
    // with its reason.
    EXPECT_EQ(real.dialogs.messages(),
              (std::vector<std::string>{
                  SameFileMessage(song),
                  DoneMessage({{song, "the MP3 file would replace the document itself"}}, 2)}));
    // More than 100 bytes shows that real audio was written for the following row.
    EXPECT_GT(test::ReadBytes(dir.file("next.mp3")).size(), 100u);
    // One output per row, empty for the refused document.
    EXPECT_EQ(host.outputs, (std::vector<std::string>{"", dir.file("next.mp3")}));
}

TEST(StartConversion, AStaleTextFromAnEarlierRunNeverStandsInForADocument) {
    test::TempDir dir;
    test::RealServices real(dir);
    // An output.txt left in the temporary folder, as an earlier run could leave it.
    std::ofstream(TempFolder() + "/output.txt") << "stale text\n";
    test::RecordingHost host;
    // gone.docx is never created, so any MP3 for it could only have come from the stale text.
    host.rows = {dir.file("gone.docx")};
    StartConversion(host, real.services);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone.mp3")));
    // rfind from position 0 checks that the last message begins with "Done.\r\n".
    EXPECT_EQ(real.dialogs.messages().back().rfind("Done.\r\n", 0), 0u);
}

}  // namespace
}  // namespace quillon
