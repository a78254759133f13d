/*
 * Checks the text shown when a batch is stopped, and what stopping does to the window and to its
 * child processes. StoppedMessage turns document paths, converted flags and optional failure
 * reasons into the report. CaptionPump, installed as the event pump, records the start button's
 * caption each time long work yields. StopTest runs real conversion programs and clicks the start
 * button again, once the progress text names the chosen document and descendants(), which walks
 * /proc, shows at least one child process alive. Afterwards the tests expect no descendant left,
 * only the output of finished documents, the start caption back and the default pointer.
 */
#include <unistd.h>

#include <QTimer>
#include <fstream>
#include <map>
#include <sstream>

#include "conversion/batch_report.h"
#include "system/event_pump.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

TEST(StoppedMessage, ListsTheDocumentsConvertedAndThoseNot) {
    // Documents are split by their flag into Converted and Not converted sections, each with a
    // count out of the total and one path per line, joined by CRLF.
    EXPECT_EQ(StoppedMessage({"/d/a.doc", "/d/b.doc", "/d/c.doc"}, {true, false, false}),
              "Stopped.\r\n\r\nConverted: 1 of 3\r\n/d/a.doc\r\n\r\nNot converted: 2 of "
              "3\r\n/d/b.doc\r\n/d/c.doc");
    // An empty section keeps its heading and its count.
    EXPECT_EQ(StoppedMessage({"/d/a.doc"}, {false}),
              "Stopped.\r\n\r\nConverted: 0 of 1\r\n\r\nNot converted: 1 of 1\r\n/d/a.doc");
    // One that failed before the stop keeps its reason, apart from those not reached.
    EXPECT_EQ(StoppedMessage({"/d/a.doc", "/d/b.doc", "/d/c.doc"}, {true, false, false},
                             {"", "not a valid .doc document", ""}),
              "Stopped.\r\n\r\nConverted: 1 of 3\r\n/d/a.doc\r\n\r\nFailed: 1 of 3\r\n"
              "/d/b.doc: not a valid .doc document\r\n\r\nNot converted: 1 of 3\r\n/d/c.doc");
}

// Reads the start button's caption at each point where long work yields.
class CaptionPump : public EventPump {
  public:
    explicit CaptionPump(QPushButton* button) : button_(button) {}
    // The caption is stored as PlainCaption gives it, so it compares against the text without the
    // & marker.
    void yield() override { captions.push_back(PlainCaption(button_->text()).toStdString()); }
    std::vector<std::string> captions;

  private:
    QPushButton* button_;
};

TEST_F(WindowTest, TestSpeedLeavesTheStartButtonAsItIs) {
    MainWindow& w = started();
    CaptionPump pump(child<QPushButton>("PushButton1"));
    // The pump is installed only around the click, and cleared before the pump goes out of scope.
    SetEventPump(&pump);
    child<QPushButton>("PushButton14")->click();
    SetEventPump(nullptr);
    // Test Speed must yield at least once, and at every yield the start caption is unchanged.
    ASSERT_FALSE(pump.captions.empty());
    for (const std::string& caption : pump.captions) EXPECT_EQ(caption, "Start Converting To MP3");
    EXPECT_FALSE(w.ConversionRunning());
}

// Processes below this one that are still alive (zombies count: nobody read
// their end).
std::vector<std::string> descendants() {
    std::map<int, std::vector<int>> children;
    std::map<int, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only numeric /proc entries are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name in parentheses may itself hold spaces or ')', so the last ')' marks its
        // end; the state and parent id follow after one space.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        // Builds a map from each parent id to its children over every process on the system.
        children[parent].push_back(std::stoi(name));
        names[std::stoi(name)] = stat.substr(0, close + 1) + " " + state;
    }
    std::vector<std::string> found;
    // A walk from this process collects every descendant, each described by its name and state.
    std::vector<int> todo{::getpid()};
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        for (int child : children[pid]) {
            found.push_back(names[child]);
            todo.push_back(child);
        }
    }
    return found;
}

class StopTest : public RealProgramsTest {
  protected:
    // The file names in the output folder, sorted so they compare as a fixed list.
    std::vector<std::string> outputs() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs a batch of two documents and clicks the start button, which then
    // reads "Stop Converting", once the bar stands for the named document and
    // one of the batch's programs (the word processor, the encoder) is at work.
    void stopWhileMaking(const std::string& document) {
        writeTwoDocuments();
        // Long enough that each keeps its programs at work for a while: the batch
        // runs beside the window, which sees its progress a moment later.
        std::string sentences;
        for (int k = 0; k < 150; ++k) sentences += "Sentence " + std::to_string(k) + " is read. ";
        dir.write("docs/first.txt", "The first document. " + sentences + "\n");
        dir.write("docs/second.txt", "The second document. " + sentences + "\n");

        MainWindow w(real);
        ASSERT_TRUE(w.StartUp());
        w.show();
        w.List().Append(first);
        w.List().Append(second);
        auto* button = w.findChild<QPushButton*>("PushButton1");

        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // After the single stop click the watcher does nothing more.
            if (clicked) return;
            captionWhileRunning = PlainCaption(button->text()).toStdString();
            // The progress text may read either Processing: name or Processing file N of, where N
            // is 1 for first and 2 for second; either form counts.
            const int number = document == "first" ? 1 : 2;
            const std::string text = w.ProgressText();
            if (text.rfind("Processing: " + document, 0) != 0 &&
                text.rfind("Processing file " + std::to_string(number) + " of", 0) != 0) {
                return;
            }
            // The click waits until some child program is alive, so the stop has a process to end.
            programsAtStop = descendants();
            if (programsAtStop.empty()) return;
            clicked = true;
            button->click();
        });
        // A zero interval fires whenever the event loop has no other events waiting.
        watcher.start(0);
        // This click starts the batch; the watcher's click stops it.
        button->click();
        WaitForBatch(w);
        watcher.stop();

        caption = PlainCaption(button->text()).toStdString();
        running = w.ConversionRunning();
        pointerValue = w.MousePointer();
    }

    bool clicked = false;
    std::vector<std::string> programsAtStop;
    std::string captionWhileRunning, caption;
    // running starts true, so a run that never reaches the final reads fails the check that it is
    // false.
    bool running = true;
    int pointerValue = -1;
};

TEST_F(StopTest, StopConvertingInTheFirstDocumentEndsItsProgramsAndLeavesNoFile) {
    stopWhileMaking("first");
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(programsAtStop.empty());
    EXPECT_EQ(captionWhileRunning, "Stop Converting");
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{StoppedMessage({first, second}, {false, false})});
    EXPECT_TRUE(outputs().empty());
    // Every child program must have been ended and reaped, zombies included.
    EXPECT_TRUE(descendants().empty()) << descendants().front();
    EXPECT_EQ(caption, "Start Converting To MP3");
    EXPECT_FALSE(running);
    EXPECT_EQ(pointerValue, pointer::kDefault);
}

TEST_F(StopTest, StopConvertingInTheSecondDocumentKeepsTheFirstMp3) {
    stopWhileMaking("second");
    ASSERT_TRUE(clicked);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{StoppedMessage({first, second}, {true, false})});
    // The first document finished before the stop, so its MP3 stays and is larger than 1000 bytes.
    EXPECT_EQ(outputs(), std::vector<std::string>{"first.mp3"});
    EXPECT_GT(ReadBytes(dir.file("out/first.mp3")).size(), 1000u);
    EXPECT_TRUE(descendants().empty()) << descendants().front();
    EXPECT_EQ(caption, "Start Converting To MP3");
}

}  // namespace
}  // namespace quillon::test
