#pragma once

#include <QCursor>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/conversion_host.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "speech/output_location.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace quillon {

struct Services;
class ListView;
class Slider;
class SliderView;
class VoiceDropDown;

// The message that ends a stopped batch: "Stopped.", then the documents
// converted and those not, as the rows stood when the batch started.
std::string StoppedMessage(const std::vector<std::string>& rows,
                           const std::vector<bool>& converted);

// The main window Form1: every control at its fixed place, the document list,
// and the window state the conversion reads and writes.
class MainWindow : public QWidget,
                   public DocumentList,
                   public ConversionHost,
                   public OutputLocationView {
    Q_OBJECT
  public:
    explicit MainWindow(Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load procedure. False when the program must end (no voices, or the
    // word processor cannot be started).
    bool StartUp();

    // DocumentList on ListView1.
    int Count() const override;
    std::string Text(int position) const override;
    void SetText(int position, const std::string& text) override;
    void Append(const std::string& text) override;
    void Remove(int position) override;
    void Clear() override;
    int Selected() const override;
    void Select(int position) override;
    void ScrollTo(int position) override;

    // ConversionHost.
    int RowCount() override { return Count(); }
    std::string RowText(int position) override { return Text(position); }
    int VoiceIndex() override;
    int Volume() override;
    int Rate() override;
    bool Option1() override;
    bool Option2() override;
    std::string FolderText() override;
    std::string PronunciationListPath() override;
    int ProgressValue() override;
    void SetProgressValue(int value) override;
    std::string ProgressText() override { return progressText_; }
    void SetProgressText(const std::string& text) override;
    int MousePointer() override { return pointer_; }
    void SetMousePointer(int value) override;
    bool ConversionRunning() override { return conversionRunning_; }
    void SetConversionRunning(bool running) override;
    void DocumentDone(int documentNumber, const std::string& documentPath,
                      const std::string& outputPath) override;

    // OutputLocationView.
    void SetFrame3Enabled(bool enabled) override;
    void SetText1(const std::string& text) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void connectHandlers();
    void loadSkin();
    void loadHandCursor();
    void setSliderFromStore(QSlider* slider, int value);
    void setOptionValue(QRadioButton* option, bool value);
    void hoverPointer(int value);
    void applyListCursor();
    // The start button: starts a batch, or stops the one that runs.
    void startOrStopBatch();
    // Says which lines of the user's pronunciation list are left out.
    void reportPronunciationList();
    // Runs one event handler under a last guard that reports what escapes it;
    // closing the window inside one ends the program.
    template <typename F>
    void handle(const char* name, F&& handler);

    Services& services_;

    ListView* listView1_ = nullptr;
    QPushButton* pushButton_[15] = {};
    QGroupBox* frame_[6] = {};
    Slider* slider1_ = nullptr;
    Slider* slider2_ = nullptr;
    QLabel* lblVolume_ = nullptr;
    QLabel* lblSpeed_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;

    std::unique_ptr<VoiceDropDown> comboView_;
    std::unique_ptr<SliderView> slider1View_;
    std::unique_ptr<SliderView> slider2View_;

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
    // The batch started by the start button: whether it runs, whether the user
    // stopped it, its rows as they stood at the start and which gave an MP3.
    bool startingBatch_ = false;
    bool batchRunning_ = false;
    bool stopClicked_ = false;
    bool batchFinished_ = false;
    std::vector<std::string> batchRows_;
    std::vector<bool> batchConverted_;
};

}  // namespace quillon
