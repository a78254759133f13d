#pragma once

// ui/: the window: its layout, the list view, the speech and output
// controls, the batch controller, the report box and Qt's dialogs. The only
// layer with Qt Widgets. Uses app and everything below it.

#include <QCursor>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/conversion_host.h"
#include "conversion/batch.h"
#include "conversion/services.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "ui/output_location.h"
#include "ui/settings_guard.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;

namespace quillon {

class ListView;
class Slider;
class SliderView;
class VoiceDropDown;

class BatchController;
class ProgressAnnouncer;

// The main window Form1: every control at its fixed place (laid out in
// main_window_layout.cpp), the handlers of its events, and the window state the
// conversion reads from and shows. The list is the document list; the batch
// runs under a controller of its own.
class MainWindow : public QWidget, public ConversionHost, public OutputLocationView {
    Q_OBJECT
  public:
    explicit MainWindow(Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load procedure. False when the program must end (no voices, or the
    // word processor cannot be started).
    bool StartUp();

    // ListView1, the document list.
    DocumentList& List();
    // From the start button's click until the batch's report is through.
    bool BatchUnderWay() const;

    // ConversionHost.
    int RowCount() override;
    std::string RowText(int position) override;
    int VoiceIndex() override;
    int Volume() override;
    int Rate() override;
    OutputPlace Place() override;
    std::string FolderText() override;
    std::string PronunciationListPath() override;
    std::uintmax_t PieceCacheBytes() override;
    std::string AudioFormatName() override;
    std::string SubtitlesName() override;
    int ProgressValue() override;
    void SetProgressValue(int value) override;
    std::string ProgressText() override { return progressText_; }
    void SetProgressText(const std::string& text) override;
    int MousePointer() override { return pointer_; }
    void SetMousePointer(int value) override;
    bool ConversionRunning() override { return conversionRunning_; }
    void SetConversionRunning(bool running) override;

    // OutputLocationView.
    void SetFolderControlsEnabled(bool enabled) override;
    void SetOutputFolder(const std::string& text) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    // True, with a word by the list, when the list may not change now.
    bool refusedWhileConverting();
    void buildControls();
    // Names, descriptions, shortcuts and the Tab order (main_window_access.cpp).
    void makeAccessible();
    // Sizes the window to its layout, or to the screen's free area when that is
    // smaller (the layout then scrolls), and keeps it on the screen.
    void fitToScreen();
    void followScreen();
    void connectHandlers();
    void loadSkin();
    void loadHandCursor();
    void setSliderFromStore(QSlider* slider, int value);
    void setOptionValue(QRadioButton* option, bool value);
    void hoverPointer(int value);
    void applyListCursor();
    // Runs one event handler under a last guard that reports what escapes it;
    // closing the window inside one ends the program.
    template <typename F>
    void handle(const char* name, F&& handler);

    // Every setting goes through the guard, so a store that cannot be written
    // is told once and the window goes on.
    SessionSettingsStore settings_;
    Services services_;

    QScrollArea* scroll_ = nullptr;
    QWidget* client_ = nullptr;
    QMetaObject::Connection focusFollow_;
    bool followingScreen_ = false;
    QMetaObject::Connection screenArea_;
    QMargins frameUsed_;

    ListView* documentList_ = nullptr;
    // The buttons, by their captions.
    QPushButton* startButton_ = nullptr;          // "Start Converting To MP3"
    QPushButton* clearButton_ = nullptr;          // "Clear List"
    QPushButton* addFilesButton_ = nullptr;       // "Add Word Files"
    QPushButton* addFolderButton_ = nullptr;      // "Add All Word Files In Folder"
    QPushButton* samplesButton_ = nullptr;        // "Load Sample/Example Files"
    QPushButton* addVoicesButton_ = nullptr;      // "Add Voices"
    QPushButton* browseButton_ = nullptr;         // "..."
    QPushButton* refreshVoicesButton_ = nullptr;  // "Refresh List"
    QPushButton* adviceButton_ = nullptr;         // "?"
    QPushButton* addLanguagesButton_ = nullptr;   // "Add Lang"
    QPushButton* testSpeechButton_ = nullptr;     // "Test Speed"
    // The frames around the volume, the voice, the rate, the save options and
    // the output folder.
    QGroupBox* volumeFrame_ = nullptr;
    QGroupBox* voiceFrame_ = nullptr;
    QGroupBox* rateFrame_ = nullptr;
    QGroupBox* saveFrame_ = nullptr;
    QGroupBox* folderFrame_ = nullptr;
    Slider* volumeSlider_ = nullptr;
    Slider* rateSlider_ = nullptr;
    QLabel* volumeLabel_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    QComboBox* voiceBox_ = nullptr;
    QRadioButton* intoFolderButton_ = nullptr;
    QRadioButton* besideButton_ = nullptr;
    // What the speech is saved as, and the subtitles beside it; each item's
    // data is the setting's word.
    QComboBox* formatBox_ = nullptr;
    QComboBox* subtitlesBox_ = nullptr;
    QLineEdit* folderBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    ProgressAnnouncer* progressAnnouncer_ = nullptr;

    std::unique_ptr<VoiceDropDown> voiceView_;
    std::unique_ptr<SliderView> volumeView_;
    std::unique_ptr<SliderView> rateView_;
    std::unique_ptr<BatchController> batch_;

    DragReorder drag_;
    bool conversionRunning_ = false;
    int pointer_ = pointer::kDefault;
    std::string progressText_;
    bool hasHandCursor_ = false;
    QCursor handCursor_;
    bool hasDragCursor_ = false;
    QCursor dragCursor_;
    int handlerDepth_ = 0;
    bool closing_ = false;
};

}  // namespace quillon
