/*
 * Gives the main window's controls what screen readers and keyboard users need: accessible names
 * and descriptions, Alt+letter captions, a chain of Tab stops, and scrolling to whichever control
 * takes focus. WithMnemonic lets the layout code pass plain English captions and get back the
 * translated caption with its letter, by looking the caption up among the marked texts in kMarked.
 * makeAccessible reads every control pointer, so it must run after the controls are built. It
 * marks the voice drop-down for naming by caption first, then describes each control, adds two
 * shortcuts, links the Tab order and keeps a focus connection in focusFollow_.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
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
    QT_TRANSLATE_NOOP("MainWindow", "&Start Converting To MP3"),
    QT_TRANSLATE_NOOP("MainWindow", "&Stop Converting"),  // the same button while a batch runs
    QT_TRANSLATE_NOOP("MainWindow", "&Add Word Files"),
    QT_TRANSLATE_NOOP("MainWindow", "Add All Word Files In &Folder"),
    QT_TRANSLATE_NOOP("MainWindow", "&Clear List"),
    QT_TRANSLATE_NOOP("MainWindow", "&Load Sample/Example Files"),
    QT_TRANSLATE_NOOP("MainWindow", "Volu&me Control"),
    QT_TRANSLATE_NOOP("MainWindow", "S&peed of Speech"),
    QT_TRANSLATE_NOOP("MainWindow", "&Test Speed"),
    QT_TRANSLATE_NOOP("MainWindow", "Voice &Used"),
    QT_TRANSLATE_NOOP("MainWindow", "&Refresh List"),
    QT_TRANSLATE_NOOP("MainWindow", "Add &Voices"),
    QT_TRANSLATE_NOOP("MainWindow", "Add La&ng"),
    QT_TRANSLATE_NOOP("MainWindow", "Save results to this f&older:"),
    QT_TRANSLATE_NOOP("MainWindow", "Save results &in folder of original file"),
    QT_TRANSLATE_NOOP("MainWindow", "Au&dio file:"),
    QT_TRANSLATE_NOOP("MainWindow", "Subtitl&es:"),
};

}  // namespace

// Each marked entry is compared with the caption after its '&' signs are removed. For example,
// "Add Word Files" matches "&Add Word Files", and the marked text is what gets translated, so the
// translator's text carries the letter.
QString WithMnemonic(const char* caption) {
    const QString plain = QString::fromUtf8(caption);
    for (const char* marked : kMarked) {
        if (QString::fromUtf8(marked).remove('&') == plain)
            return QCoreApplication::translate("MainWindow", marked);
    }
    // A caption found in no entry, such as "" or "...", is translated as given and gets no letter.
    return QCoreApplication::translate("MainWindow", caption);
}

void MainWindow::makeAccessible() {
    // Before anything asks for its accessibility, which Qt then keeps.
    NameDropDownByItsCaption(voiceBox_);
    // A null name leaves the accessible name as it is, so a control with a telling caption keeps
    // the name Qt gives it. An empty description, one whose first character is 0, clears the
    // description instead of looking up an empty source text.
    auto describe = [](QWidget* widget, const char* name, const char* description) {
        if (name != nullptr)
            widget->setAccessibleName(QCoreApplication::translate("MainWindow", name));
        widget->setAccessibleDescription(
            *description == 0 ? QString() : QCoreApplication::translate("MainWindow", description));
    };
    // The list shows no caption of its own, so it is given a name here.
    describe(documentList_, QT_TRANSLATE_NOOP("MainWindow", "Documents to convert"),
             QT_TRANSLATE_NOOP("MainWindow",
                               "Each document by its full path, converted in this order. Delete "
                               "removes the selected document; files and folders can be dropped "
                               "here."));
    // From here on, a null name means only a description is set. The button's own caption stays
    // its name.
    describe(addFilesButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "Choose documents to add to the list"));
    describe(addFolderButton_, nullptr,
             QT_TRANSLATE_NOOP(
                 "MainWindow",
                 "Add every document of one kind in a folder and in the folders inside it"));
    describe(clearButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "Remove every document from the list"));
    describe(
        samplesButton_, nullptr,
        QT_TRANSLATE_NOOP("MainWindow", "Add the sample documents that come with the program"));
    // The sliders have no caption text, so each is named here. The description tells the listener
    // what their ends mean.
    describe(volumeSlider_, QT_TRANSLATE_NOOP("MainWindow", "Volume"),
             QT_TRANSLATE_NOOP("MainWindow", "From 0 (Min.) to 100 (Max.)"));
    describe(rateSlider_, QT_TRANSLATE_NOOP("MainWindow", "Speed of speech"),
             QT_TRANSLATE_NOOP("MainWindow", "From -10 (Slow) to 10 (Fast)"));
    describe(testSpeechButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow",
                               "Speak a test sentence with the chosen voice, volume and speed"));
    // With the drop-down marked by NameDropDownByItsCaption, screen readers hear this name, and
    // the current voice is given as its value.
    describe(voiceBox_, QT_TRANSLATE_NOOP("MainWindow", "Voice"),
             QT_TRANSLATE_NOOP("MainWindow", "The voice that speaks the documents"));
    describe(refreshVoicesButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "Read the installed voices again"));
    describe(addVoicesButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "How to install more voices"));
    describe(addLanguagesButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "How to add voices for more languages"));
    describe(intoFolderButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "The MP3 files go to the output folder below"));
    describe(folderBox_, QT_TRANSLATE_NOOP("MainWindow", "Output folder"),
             QT_TRANSLATE_NOOP("MainWindow", "The folder the MP3 files are saved in"));
    // The box around the folder and its button is one group of the frame, not
    // a second frame of the same name.
    describe(folderFrame_, QT_TRANSLATE_NOOP("MainWindow", "Output folder and its button"), "");
    // The caption "..." says nothing when read aloud, so this button is named by its purpose.
    describe(browseButton_, QT_TRANSLATE_NOOP("MainWindow", "Choose the output folder"),
             QT_TRANSLATE_NOOP("MainWindow", "Browse for the folder the MP3 files are saved in"));
    describe(besideButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "Each MP3 file is saved beside its document"));
    describe(formatBox_, QT_TRANSLATE_NOOP("MainWindow", "Audio file"),
             QT_TRANSLATE_NOOP(
                 "MainWindow",
                 "MP3, or M4B for audiobook players, with chapters, title, author and cover"));
    describe(
        subtitlesBox_, QT_TRANSLATE_NOOP("MainWindow", "Subtitles"),
        QT_TRANSLATE_NOOP(
            "MainWindow",
            "Subtitles that follow the speech, saved beside each audio file: none, SRT or LRC"));
    describe(startButton_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow",
                               "Convert every document in the list to an MP3 file; "
                               "while it runs, stop it"));
    describe(progressBar_, nullptr,
             QT_TRANSLATE_NOOP("MainWindow", "How far the conversion has come"));
    // The caption "?" is named "Help" here, matching the Alt+H shortcut below.
    describe(
        adviceButton_, QT_TRANSLATE_NOOP("MainWindow", "Help"),
        QT_TRANSLATE_NOOP("MainWindow", "Advice on using the computer while documents convert"));

    // The two buttons whose captions hold no letter.
    browseButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    // B and H are not among the letters marked in kMarked, so these shortcuts clash with no
    // caption.
    adviceButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));

    // Top to bottom, left to right, from the list to the "?" button.
    QWidget* const order[] = {
        documentList_,     addFilesButton_,      addFolderButton_, clearButton_,
        samplesButton_,    volumeSlider_,        rateSlider_,      testSpeechButton_,
        voiceBox_,         refreshVoicesButton_, addVoicesButton_, addLanguagesButton_,
        intoFolderButton_, formatBox_,           folderBox_,       browseButton_,
        besideButton_,     subtitlesBox_,        startButton_,     adviceButton_,
    };
    // Each call places order[i] directly after order[i - 1]. The 20 widgets give 19 calls, and
    // starting at 1 keeps i - 1 in range.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // Keyboard users start at the document list, the first Tab stop.
    documentList_->setFocus();

    // A control reached by Tab or by its letter is scrolled into sight.
    focusFollow_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // now is null when focus leaves the application. Only widgets inside the scrolled client
        // area are brought into view. ensureWidgetVisible scrolls the area until the widget lies
        // inside the viewport.
        if (now != nullptr && client_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now);
    });
}

}  // namespace quillon
