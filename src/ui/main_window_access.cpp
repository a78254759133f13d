#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>

#include "ui/layout.h"
#include "ui/list_view.h"
#include "ui/main_window.h"
#include "ui/named_combo_box.h"
#include "ui/slider.h"

// What screen readers and keyboards need of the window: a name for every
// control and a description where its caption says too little, an Alt+letter
// for every button and option, and Tab from the top of the window to its foot.
namespace quillon {

namespace {

// The Alt+letters, no two alike. The frames' letters reach the slider or the
// drop-down inside them.
constexpr const char* kMarked[] = {
    "&Start Converting To MP3",
    "&Stop Converting",  // the same button while a batch runs
    "&Add Word Files",
    "Add All Word Files In &Folder",
    "&Clear List",
    "&Load Sample/Example Files",
    "Volu&me Control",
    "S&peed of Speech",
    "&Test Speed",
    "Voice &Used",
    "&Refresh List",
    "Add &Voices",
    "Add La&ng",
    "Save results to this f&older:",
    "Save results &in folder of original file",
    "Au&dio file:",
    "Subtitl&es:",
};

}  // namespace

QString WithMnemonic(const char* caption) {
    const QString plain = QString::fromUtf8(caption);
    for (const char* marked : kMarked) {
        const QString candidate = QString::fromUtf8(marked);
        if (QString(candidate).remove('&') == plain) return candidate;
    }
    return plain;
}

void MainWindow::makeAccessible() {
    // Before anything asks for its accessibility, which Qt then keeps.
    NameDropDownByItsCaption(voiceBox_);
    auto describe = [](QWidget* widget, const char* name, const char* description) {
        if (name != nullptr) widget->setAccessibleName(QString::fromUtf8(name));
        widget->setAccessibleDescription(QString::fromUtf8(description));
    };
    describe(documentList_, "Documents to convert",
             "Each document by its full path, converted in this order. Delete removes the "
             "selected document; files and folders can be dropped here.");
    describe(addFilesButton_, nullptr, "Choose documents to add to the list");
    describe(addFolderButton_, nullptr,
             "Add every document of one kind in a folder and in the folders inside it");
    describe(clearButton_, nullptr, "Remove every document from the list");
    describe(samplesButton_, nullptr, "Add the sample documents that come with the program");
    describe(volumeSlider_, "Volume", "From 0 (Min.) to 100 (Max.)");
    describe(rateSlider_, "Speed of speech", "From -10 (Slow) to 10 (Fast)");
    describe(testSpeechButton_, nullptr,
             "Speak a test sentence with the chosen voice, volume and speed");
    describe(voiceBox_, "Voice", "The voice that speaks the documents");
    describe(refreshVoicesButton_, nullptr, "Read the installed voices again");
    describe(addVoicesButton_, nullptr, "How to install more voices");
    describe(addLanguagesButton_, nullptr, "How to add voices for more languages");
    describe(intoFolderButton_, nullptr, "The MP3 files go to the output folder below");
    describe(folderBox_, "Output folder", "The folder the MP3 files are saved in");
    // The box around the folder and its button is one group of the frame, not
    // a second frame of the same name.
    describe(folderFrame_, "Output folder and its button", "");
    describe(browseButton_, "Choose the output folder",
             "Browse for the folder the MP3 files are saved in");
    describe(besideButton_, nullptr, "Each MP3 file is saved beside its document");
    describe(formatBox_, "Audio file",
             "MP3, or M4B for audiobook players, with chapters, title, author and cover");
    describe(subtitlesBox_, "Subtitles",
             "Subtitles that follow the speech, saved beside each audio file: none, SRT or LRC");
    describe(startButton_, nullptr,
             "Convert every document in the list to an MP3 file; while it runs, stop it");
    describe(progressBar_, nullptr, "How far the conversion has come");
    describe(adviceButton_, "Help", "Advice on using the computer while documents convert");

    // The two buttons whose captions hold no letter.
    browseButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    adviceButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));

    // Top to bottom, left to right, from the list to the "?" button.
    QWidget* const order[] = {
        documentList_,     addFilesButton_,      addFolderButton_, clearButton_,
        samplesButton_,    volumeSlider_,        rateSlider_,      testSpeechButton_,
        voiceBox_,         refreshVoicesButton_, addVoicesButton_, addLanguagesButton_,
        intoFolderButton_, formatBox_,           folderBox_,       browseButton_,
        besideButton_,     subtitlesBox_,        startButton_,     adviceButton_,
    };
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    documentList_->setFocus();

    // A control reached by Tab or by its letter is scrolled into sight.
    focusFollow_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && client_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now);
    });
}

}  // namespace quillon
