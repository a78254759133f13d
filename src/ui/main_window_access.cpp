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
    auto describe = [](QWidget* widget, const char* name, const char* description) {
        if (name != nullptr) widget->setAccessibleName(QString::fromUtf8(name));
        widget->setAccessibleDescription(QString::fromUtf8(description));
    };
    describe(listView1_, "Documents to convert",
             "Each document by its full path, converted in this order. Delete removes the "
             "selected document; files and folders can be dropped here.");
    describe(pushButton_[3], nullptr, "Choose documents to add to the list");
    describe(pushButton_[4], nullptr,
             "Add every document of one kind in a folder and in the folders inside it");
    describe(pushButton_[2], nullptr, "Remove every document from the list");
    describe(pushButton_[5], nullptr, "Add the sample documents that come with the program");
    describe(slider1_, "Volume", "From 0 (Min.) to 100 (Max.)");
    describe(slider2_, "Speed of speech", "From -10 (Slow) to 10 (Fast)");
    describe(pushButton_[14], nullptr,
             "Speak a test sentence with the chosen voice, volume and speed");
    describe(combo1_, "Voice", "The voice that speaks the documents");
    describe(pushButton_[8], nullptr, "Read the installed voices again");
    describe(pushButton_[6], nullptr, "How to install more voices");
    describe(pushButton_[10], nullptr, "How to add voices for more languages");
    describe(option1_, nullptr, "The MP3 files go to the output folder below");
    describe(text1_, "Output folder", "The folder the MP3 files are saved in");
    describe(pushButton_[7], "Choose the output folder",
             "Browse for the folder the MP3 files are saved in");
    describe(option2_, nullptr, "Each MP3 file is saved beside its document");
    describe(pushButton_[1], nullptr,
             "Convert every document in the list to an MP3 file; while it runs, stop it");
    describe(progressBar1_, nullptr, "How far the conversion has come");
    describe(pushButton_[9], "Help", "Advice on using the computer while documents convert");

    // The two buttons whose captions hold no letter.
    pushButton_[7]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    pushButton_[9]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));

    // Top to bottom, left to right, from the list to the "?" button.
    QWidget* const order[] = {
        listView1_,     pushButton_[3],  pushButton_[4],  pushButton_[2], pushButton_[5],
        slider1_,       slider2_,        pushButton_[14], combo1_,        pushButton_[8],
        pushButton_[6], pushButton_[10], option1_,        text1_,         pushButton_[7],
        option2_,       pushButton_[1],  pushButton_[9],
    };
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    listView1_->setFocus();

    // A control reached by Tab or by its letter is scrolled into sight.
    focusFollow_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && client_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now);
    });
}

}  // namespace quillon
