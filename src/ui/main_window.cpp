/*
 * Builds the main window's behaviour: the constructor makes the controls, wraps the voice
 * drop-down and the two sliders in adapters the voice and slider handlers work through, creates
 * the batch controller and then connects every signal. Each connected event runs inside handle(),
 * which counts nested handlers and reports anything that escapes. StartUp applies the stored
 * settings step by step under a Trap, with control signals blocked so nothing is stored again.
 * closeEvent and handle share handlerDepth_ and closing_ so that a close during a running handler
 * ends the program only once that handler returns. conversionRunning_ locks the list while a batch
 * runs.
 */
#include "ui/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>
#include <QUrl>
#include <cstdlib>

#include "app/start_conversion.h"
#include "app/startup.h"
#include "conversion/extraction.h"
#include "conversion/lexicon.h"
#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "system/file_helpers.h"
#include "ui/batch_controller.h"
#include "ui/layout.h"
#include "ui/list_view.h"
#include "ui/progress_announcer.h"
#include "ui/slider.h"
#include "ui/speech_controls.h"
#include "ui/voice_list.h"

namespace quillon {

namespace {

// The file name's column; the folder's takes the rest of the list's width.
constexpr int kListColumnTwips = 3600;

// The failure the adapters and setSliderFromStore throw when asked for a value outside the
// control's range; the control is left unchanged.
Failure invalidPropertyValue() {
    return Failure(errors::kInvalidPropertyValue, "Invalid property value");
}

// The drop-down as the voice handlers fill it: changes made by code are not
// the user's choice, so they do not reach the "Combo" key.
class ComboView : public VoiceDropDown {
  public:
    explicit ComboView(QComboBox* combo) : combo_(combo) {}
    void Clear() override {
        const QSignalBlocker block(combo_);
        combo_->clear();
    }
    void AddItem(const std::string& text) override {
        const QSignalBlocker block(combo_);
        combo_->addItem(q(text));
    }
    int ListCount() override { return combo_->count(); }
    int ListIndex() override { return combo_->currentIndex(); }
    // -1 is allowed and leaves no current item; with three items, 3 or -2 throws before anything
    // changes.
    void SetListIndex(int index) override {
        if (index < -1 || index >= combo_->count()) throw invalidPropertyValue();
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(index);
    }

  private:
    QComboBox* combo_;
};

// The slider view the volume and rate handlers use. SetValue rejects a value outside the range
// instead of clamping it: on a 0 to 100 slider, 150 throws. Signals are blocked so the change does
// not re-enter the valueChanged handler.
class SliderAdapter : public SliderView {
  public:
    SliderAdapter(Slider* slider, QLabel* label) : slider_(slider), label_(label) {}
    int Value() override { return slider_->value(); }
    void SetValue(int value) override {
        if (value < slider_->minimum() || value > slider_->maximum()) throw invalidPropertyValue();
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
    void SetLabel(const std::string& text) override { label_->setText(q(text)); }
    void StopRepeat() override { slider_->stopRepeat(); }

  private:
    Slider* slider_;
    QLabel* label_;
};

// A cursor picture read by Qt's ICO/CUR reader, with the file's own hot spot.
bool loadCursorFile(const std::string& path, QCursor& cursor) {
    // An empty path means no cursor file, so the caller's flag stays false and the default pointer
    // is used.
    if (path.empty()) return false;
    QImageReader reader(q(path));
    QImage image = reader.read();
    // When the reader cannot tell the format from the file, it is read again with the ICO format
    // forced.
    if (image.isNull()) {
        QImageReader ico(q(path), "ico");
        image = ico.read();
    }
    if (image.isNull()) return false;
    QFile file(q(path));
    std::optional<std::pair<int, int>> hotSpot;
    // The first 64 bytes go to CursorHotSpot. When it gives no pair, or the file cannot be opened,
    // the hot spot is the picture's top-left corner (0, 0).
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(64);
        hotSpot = CursorHotSpot(std::string(head.constData(), static_cast<size_t>(head.size())));
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    cursor = hotSpot ? QCursor(pixmap, hotSpot->first, hotSpot->second) : QCursor(pixmap, 0, 0);
    return true;
}

}  // namespace

// The depth is raised before the handler runs, so a close that arrives from a nested event loop
// inside it sees handlerDepth_ above zero. For example, when the window is closed during Test
// Speed, the depth is 1, closeEvent sets closing_, the handler returns, the depth falls to 0, and
// the program quits.
template <typename F>
void MainWindow::handle(const char* name, F&& handler) {
    ++handlerDepth_;
    // The last guard: whatever a handler lets escape is reported with the
    // handler's location, and the window carries on.
    Trap trap(services_.dialogs, ReportLocation(name));
    trap.step(0, std::forward<F>(handler));
    // Closed while a batch or Test Speed ran: it has stopped, so the program ends.
    if (--handlerDepth_ == 0 && closing_) QCoreApplication::quit();
}

// settings_ is built from the given store before services_ (its declaration comes first), and
// services_ carries settings_ in place of the raw store, so every handler writes through the
// guard. The controls exist before the adapters take their pointers, and the signals are connected
// last so building fires no handler.
MainWindow::MainWindow(Services& services, QWidget* parent)
    : QWidget(parent),
      settings_(services.settings, services.dialogs),
      services_{services.dialogs, settings_, services.speech, services.word, services.processes} {
    setObjectName("Form1");
    buildControls();
    makeAccessible();
    voiceView_ = std::make_unique<ComboView>(voiceBox_);
    volumeView_ = std::make_unique<SliderAdapter>(volumeSlider_, volumeLabel_);
    rateView_ = std::make_unique<SliderAdapter>(rateSlider_, rateLabel_);
    batch_ = std::make_unique<BatchController>(*this, services_, [this](const char* caption) {
        startButton_->setText(WithMnemonic(caption));
    });
    connectHandlers();
}

MainWindow::~MainWindow() {
    // The controls go before the window: focus moving among them then is not
    // followed.
    disconnect(focusFollow_);
}

// Each signal runs its work through handle() under its own location name, so a failure is reported
// as that event's and the window goes on.
void MainWindow::connectHandlers() {
    connect(startButton_, &QPushButton::clicked, this,
            [this] { handle(where::kStartConversion, [this] { batch_->StartOrStop(); }); });
    connect(clearButton_, &QPushButton::clicked, this, [this] {
        handle(where::kClearList, [this] { ClearList(*documentList_, *this, services_.dialogs); });
    });
    connect(addFilesButton_, &QPushButton::clicked, this, [this] {
        handle(where::kAddFiles, [this] { AddFiles(*documentList_, services_.dialogs); });
    });
    connect(addFolderButton_, &QPushButton::clicked, this, [this] {
        handle(where::kAddFolderTree, [this] {
            AddFolderTree(*documentList_, *this, services_.dialogs, services_.settings);
        });
    });
    connect(samplesButton_, &QPushButton::clicked, this, [this] {
        handle(where::kLoadSamples,
               [this] { LoadSamples(*documentList_, services_.dialogs, services_.settings); });
    });
    connect(addVoicesButton_, &QPushButton::clicked, this,
            [this] { handle(where::kAddVoices, [this] { AddVoices(services_.dialogs); }); });
    connect(browseButton_, &QPushButton::clicked, this, [this] {
        handle(where::kBrowseOutputFolder, [this] { BrowseOutputFolder(*this, services_); });
    });
    connect(refreshVoicesButton_, &QPushButton::clicked, this, [this] {
        handle(where::kRefreshVoices, [this] { RefreshVoices(*voiceView_, services_); });
    });
    connect(adviceButton_, &QPushButton::clicked, this, [this] {
        handle(where::kMultitaskAdvice, [this] {
            // A second Trap with the same location runs the message as step 100.
            Trap trap(services_.dialogs, ReportLocation(where::kMultitaskAdvice));
            trap.step(100, [this] { ShowInfo(services_.dialogs, MultitaskAdviceText()); });
        });
    });
    connect(addLanguagesButton_, &QPushButton::clicked, this,
            [this] { handle(where::kAddLanguages, [this] { AddLanguages(services_.dialogs); }); });
    connect(testSpeechButton_, &QPushButton::clicked, this,
            [this] { handle(where::kTestSpeech, [this] { TestSpeech(*this, services_); }); });

    connect(volumeSlider_, &QSlider::valueChanged, this, [this] {
        handle(where::kVolumeChanged, [this] { VolumeChanged(*volumeView_, *this, services_); });
    });
    connect(rateSlider_, &QSlider::valueChanged, this, [this] {
        handle(where::kRateChanged, [this] { RateChanged(*rateView_, *this, services_); });
    });
    connect(voiceBox_, &QComboBox::currentIndexChanged, this, [this] {
        handle(where::kVoiceChosen, [this] { VoiceChosen(*voiceView_, services_); });
    });

    connect(intoFolderButton_, &QRadioButton::clicked, this, [this] {
        handle(where::kIntoFolderChosen,
               [this] { OutputPlaceChosen(OutputPlace::IntoFolder, *this, services_); });
    });
    connect(besideButton_, &QRadioButton::clicked, this, [this] {
        handle(where::kBesideChosen,
               [this] { OutputPlaceChosen(OutputPlace::BesideEachDocument, *this, services_); });
    });
    connect(formatBox_, &QComboBox::currentIndexChanged, this, [this] {
        handle(where::kAudioFormatChosen,
               [this] { AudioFormatChosen(AudioFormatName(), services_); });
    });
    connect(subtitlesBox_, &QComboBox::currentIndexChanged, this, [this] {
        handle(where::kSubtitlesChosen, [this] { SubtitlesChosen(SubtitlesName(), services_); });
    });
    // text is captured by reference, which holds because handle() runs the lambda before the
    // signal's slot returns.
    connect(folderBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        handle(where::kOutputFolderEdited,
               [this, &text] { OutputFolderEdited(text.toStdString(), services_); });
    });

    // Only Delete is refused while converting; other keys reach ListKeyPressed.
    documentList_->onKeyDown = [this](int code) {
        if (code == 46 && refusedWhileConverting()) return;  // Delete
        handle(where::kListKey, [this, code] { ListKeyPressed(*documentList_, *this, code); });
    };
    documentList_->onMoveRow = [this](int step) {
        if (refusedWhileConverting()) return;
        // The current row follows the moved one, so a screen reader reads it
        // out where it now stands.
        handle(where::kListKey, [this, step] { MoveSelectedRow(*documentList_, step); });
    };
    documentList_->onRemoveRow = [this] {
        if (refusedWhileConverting()) return;
        handle(where::kListKey, [this] { ListKeyPressed(*documentList_, *this, 46); });
    };
    // A double click is passed on as the Delete key code.
    documentList_->onDoubleClick = [this] {
        if (refusedWhileConverting()) return;
        handle(where::kListDoubleClick, [this] { ListKeyPressed(*documentList_, *this, 46); });
    };
    // The drop is offered when any URL is a local file; AcceptsDrop makes the decision. Refusal
    // while converting happens only at the drop itself.
    documentList_->onDragOver = [](const QMimeData* data) {
        bool files = false;
        if (data != nullptr && data->hasUrls()) {
            for (const QUrl& url : data->urls()) files = files || url.isLocalFile();
        }
        return AcceptsDrop(files);
    };
    // URLs that are not local files are skipped. data is used without a null check, unlike
    // onDragOver.
    documentList_->onDrop = [this](const QMimeData* data) {
        if (refusedWhileConverting()) return;
        std::vector<std::string> paths;
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            // Trailing slashes are removed except for a lone "/": "/home/a/docs//" becomes
            // "/home/a/docs", while "/" stays as it is.
            QString path = url.toLocalFile();
            while (path.size() > 1 && path.endsWith('/')) path.chop(1);
            paths.push_back(path.toStdString());
        }
        handle(where::kListDrop,
               [this, &paths] { DropOnList(*documentList_, paths, &services_.dialogs); });
    };
    documentList_->onMouseDown = [this](QPoint position) {
        // The drag picture is loaded only when the press lands on an item; a press on empty space
        // still resets the drag state.
        handle(where::kListMouseDown, [this, position] {
            drag_.MouseDown();
            if (documentList_->itemAt(position) != nullptr) {
                drag_.ItemClick(*documentList_);
                // The drag picture is read again at every item click.
                hasDragCursor_ = loadCursorFile(DragPointerPath(), dragCursor_);
            }
            applyListCursor();
        });
    };
    documentList_->onMouseMove = [this](QPoint position) {
        if (conversionRunning_) return;  // no rows are exchanged while they convert
        handle(where::kListMouseMove, [this, position] {
            QTreeWidgetItem* item = documentList_->itemAt(position);
            // The row is 1-based, with 0 for empty space: the third item has index 2 and gives row
            // 3. ListEdgeAt uses the pointer's height in the viewport to tell whether it is near
            // an edge.
            const int row = item == nullptr ? 0 : documentList_->indexOfTopLevelItem(item) + 1;
            drag_.MouseMove(*documentList_, *this, row,
                            ListEdgeAt(position.y(), documentList_->viewport()->height()));
            applyListCursor();
        });
    };
    documentList_->onMouseUp = [this] {
        // Releasing the button always restores the list's default pointer, whatever
        // applyListCursor set.
        handle(where::kListMouseUp, [this] {
            drag_.MouseUp();
            documentList_->viewport()->unsetCursor();
        });
    };
}

// ---- Start-up ----

bool MainWindow::StartUp() {
    // Each step carries its own number into the report. A step that fails is reported, and
    // start-up goes on to the next step.
    Trap trap(services_.dialogs, StartUpLocation());
    trap.step(100, [this] { loadSkin(); });
    trap.step(102, [this] { loadHandCursor(); });
    trap.step(108, [this] {
        // The samples snapshot is taken only while the stored value reads empty, so normally only
        // on the first run.
        if (services_.settings.read(keys::kSnapshot, "").empty())
            TakeSamplesSnapshot(services_.settings);
    });
    trap.step(130, [this] {
        setWindowTitle(QString::fromUtf8(kProductName));
        setWindowIcon(ApplicationIcon());
        SetApplicationTitle();
    });
    bool voices = false;
    // voices starts false, so if the voice step does not finish, start-up ends as it does when
    // there are no voices.
    trap.step(132, [&] { voices = FillVoiceList(*voiceView_, false, services_); });
    if (!voices) return false;
    // A stored value that cannot be used is reported, and its control keeps
    // what it shows.
    StoredSettings stored;
    trap.step(134, [&] { stored = ReadStoredSettings(services_.settings); });
    // A key that could not be read throws its stored failure inside that step, so it is reported
    // under the step's number and set() is skipped.
    auto apply = [&](int line, const char* key, auto&& set) {
        trap.step(line, [&] {
            if (const Failure* failure = stored.problem(key)) throw *failure;
            set();
        });
    };
    apply(134, keys::kVolume, [&] { setSliderFromStore(volumeSlider_, stored.volume); });
    apply(136, keys::kRate, [&] { setSliderFromStore(rateSlider_, stored.rate); });
    // The labels are set after both sliders, because the slider signals were blocked and the
    // change handlers did not update them.
    trap.step(138, [this] { volumeLabel_->setText(q(VolumeLabel(volumeSlider_->value()))); });
    trap.step(140, [this] { rateLabel_->setText(q(RateLabel(rateSlider_->value()))); });
    apply(142, keys::kOutputFolder, [&] { SetOutputFolder(stored.folder); });
    trap.step(144, [this] {
        documentList_->setHeaderLabels({QCoreApplication::translate("MainWindow", " Word File(s)"),
                                        QCoreApplication::translate("MainWindow", " Folder")});
    });
    trap.step(146, [this] { documentList_->setColumnWidth(0, px(kListColumnTwips)); });
    apply(148, keys::kIntoFolder, [&] { setOptionValue(intoFolderButton_, stored.intoFolder); });
    apply(150, keys::kBesideEachDocument,
          [&] { setOptionValue(besideButton_, stored.besideEachDocument); });
    trap.step(152, [this] { SetFolderControlsEnabled(intoFolderButton_->isChecked()); });
    // Shown as stored, without storing it again.
    auto choose = [](QComboBox* box, const std::string& word) {
        const QSignalBlocker quiet(box);
        // findData gives -1 for a stored word the box does not hold, and max turns that into 0,
        // the first item.
        box->setCurrentIndex(std::max(0, box->findData(q(word))));
    };
    apply(153, keys::kAudioFormat, [&] { choose(formatBox_, stored.audioFormat); });
    apply(153, keys::kSubtitles, [&] { choose(subtitlesBox_, stored.subtitles); });
    // word starts true, so only a false result from CheckWordInstalled ends start-up.
    bool word = true;
    trap.step(158, [&] { word = CheckWordInstalled(services_); });
    if (!word) return false;
    // The temporary folder test runs outside the Trap, after every step has passed.
    TempFolderTest(services_.dialogs);
    return true;
}

// Without a skin path the default look stays. Otherwise the palette is changed first, and the
// style sheet from the file is applied on top of it.
void MainWindow::loadSkin() {
    const std::string skin = SkinFilePath();
    if (skin.empty()) return;
    // The skin's look starts from the button-face colour on the window and on
    // its option buttons, frames and labels. Only the window and the frames
    // paint it: labels and option buttons show the frame behind them, so a
    // frame the skin colours has no patches of another colour on it.
    const QColor face = palette().color(QPalette::Button);
    auto paint = [&](QWidget* widget, bool fill) {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, face);
        widget->setPalette(p);
        widget->setAutoFillBackground(fill);
    };
    paint(this, true);
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QGroupBox*>(w)) {
            paint(w, true);
        } else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QLabel*>(w)) {
            paint(w, false);
        }
    }
    QFile file(q(skin));
    // An unreadable skin throws after the palette is already coloured; StartUp reports it as step
    // 100.
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(errors::kPermissionDenied, "Permission denied");
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void MainWindow::loadHandCursor() {
    // The flag stays false when the file is missing or unreadable, and SetMousePointer then falls
    // back to the default pointer.
    hasHandCursor_ = loadCursorFile(HandCursorFilePath(), handCursor_);
}

// The value is checked against the slider's own range first. Signals are blocked so the stored
// value is not written back and no change handler runs.
void MainWindow::setSliderFromStore(QSlider* slider, int value) {
    if (value < slider->minimum() || value > slider->maximum()) throw invalidPropertyValue();
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

void MainWindow::setOptionValue(QRadioButton* option, bool value) {
    // When the option is already in the requested state, nothing runs, including its handler.
    if (value == option->isChecked()) return;
    if (value) {
        option->setChecked(true);
        // Turning an option on by code runs its click handler, as a click would.
        OutputPlaceChosen(
            option == intoFolderButton_ ? OutputPlace::IntoFolder : OutputPlace::BesideEachDocument,
            *this, services_);
        return;
    }
    // Clearing the selected option of a group: only stored settings do this.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// ---- Pointer ----

void MainWindow::SetMousePointer(int value) {
    // pointer_ keeps the requested value even when no hand cursor was loaded, so MousePointer
    // returns what was set.
    pointer_ = value;
    if (value == pointer::kHourglass) {
        setCursor(Qt::WaitCursor);
    } else if (value == pointer::kCustom && hasHandCursor_) {
        setCursor(handCursor_);
    } else {
        unsetCursor();
    }
}

void MainWindow::hoverPointer(int value) {
    // An hourglass is kept until the code changes it. A value already shown is skipped, so the
    // pointer is not reset on every move.
    if (pointer_ == pointer::kHourglass || pointer_ == value) return;
    SetMousePointer(value);
}

// Buttons get the custom pointer and other watched widgets get the default. The event is always
// passed on to the base filter, never consumed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* move = static_cast<QMouseEvent*>(event);
        // A move that reached a frame from a control inside it is that control's.
        if (widget->childAt(move->position().toPoint()) == nullptr) {
            const bool isButton = qobject_cast<QPushButton*>(widget) != nullptr;
            hoverPointer(isButton ? pointer::kCustom : pointer::kDefault);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves over the window's bare background reset the pointer to the default.
    if (childAt(event->position().toPoint()) == nullptr) hoverPointer(pointer::kDefault);
    QWidget::mouseMoveEvent(event);
}

void MainWindow::applyListCursor() {
    // The drag picture is shown only while the button is held, the drag calls for it and the
    // picture loaded. With the button up the default pointer returns; with it held and no drag
    // picture, the pointer stays as it is.
    if (drag_.showsDragPointer() && drag_.buttonDown() && hasDragCursor_) {
        documentList_->viewport()->setCursor(dragCursor_);
    } else if (!drag_.buttonDown()) {
        documentList_->viewport()->unsetCursor();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is always accepted and never vetoed.
    event->accept();
    // Every setting was stored when it changed, so nothing is written here. A
    // batch or Test Speed under way is stopped as "Stop Converting" stops it; a
    // Test Speed ends the program when its handler has returned.
    if (batch_->UnderWay()) batch_->Close();
    // A positive depth means a handler is still on the stack. The running work is asked to stop,
    // and handle() quits once the outermost handler returns.
    if (handlerDepth_ > 0) {
        closing_ = true;
        stop.Request();
    }
}

// conversionRunning_ also makes the list handlers refuse changes and stops drag moves in
// onMouseMove.
void MainWindow::SetConversionRunning(bool running) {
    conversionRunning_ = running;
    // The batch converts the list as it was at Start: while it runs the list
    // stays as it is, so no row looks queued that is not.
    for (QPushButton* edit : {addFilesButton_, addFolderButton_, clearButton_, samplesButton_})
        edit->setEnabled(!running);
}

namespace {
constexpr const char* kListFixedWhileConverting =
    QT_TRANSLATE_NOOP("MainWindow", "The list cannot change while its documents are converted.");
}  // namespace

bool MainWindow::refusedWhileConverting() {
    if (!conversionRunning_) return false;
    // The tooltip appears at the list's top-left corner, and true tells the caller to drop the
    // event.
    QToolTip::showText(documentList_->mapToGlobal(QPoint(0, 0)),
                       QCoreApplication::translate("MainWindow", kListFixedWhileConverting),
                       documentList_);
    return true;
}

DocumentList& MainWindow::List() {
    return *documentList_;
}

bool MainWindow::BatchUnderWay() const {
    return batch_->UnderWay();
}

// ---- ConversionHost ----

int MainWindow::RowCount() {
    return documentList_->Count();
}
std::string MainWindow::RowText(int position) {
    return documentList_->Text(position);
}

int MainWindow::VoiceIndex() {
    return voiceBox_->currentIndex();
}
int MainWindow::Volume() {
    return volumeSlider_->value();
}
int MainWindow::Rate() {
    return rateSlider_->value();
}
OutputPlace MainWindow::Place() {
    // Only stored settings can leave neither button on: then beside each document.
    return intoFolderButton_->isChecked() ? OutputPlace::IntoFolder
                                          : OutputPlace::BesideEachDocument;
}
std::string MainWindow::FolderText() {
    return folderBox_->text().toStdString();
}
std::string MainWindow::PronunciationListPath() {
    return quillon::PronunciationListPath(settings_.stored()).string();
}
std::uintmax_t MainWindow::PieceCacheBytes() {
    // The stored limit, as quillon-convert reads it; one that cannot be read keeps the default.
    return ReadStoredSettings(settings_.stored()).pieceCacheBytes;
}
std::string MainWindow::AudioFormatName() {
    return formatBox_->currentData().toString().toStdString();
}
std::string MainWindow::SubtitlesName() {
    return subtitlesBox_->currentData().toString().toStdString();
}
int MainWindow::ProgressValue() {
    return progressAnnouncer_->Value();
}

// The value is clamped to 0 to 100: 130 becomes 100 and -5 becomes 0.
void MainWindow::SetProgressValue(int value) {
    progressAnnouncer_->SetValue(std::clamp(value, 0, 100));
}

void MainWindow::SetProgressText(const std::string& text) {
    progressText_ = text;
    // progressBar_ must have been made as a TextProgressBar, because static_cast does not check
    // the type.
    static_cast<TextProgressBar*>(progressBar_)->setBarText(q(text));
    // Screen readers hear the bar by its words, not by its number alone.
    progressAnnouncer_->SetText(q(text));
}

// ---- OutputLocationView ----

void MainWindow::SetFolderControlsEnabled(bool enabled) {
    // Disabling the frame disables every control inside it.
    folderFrame_->setEnabled(enabled);
}

void MainWindow::SetOutputFolder(const std::string& text) {
    // setText emits textChanged when the text differs, which runs the OutputFolderEdited handler
    // connected in connectHandlers.
    folderBox_->setText(q(text));
}

}  // namespace quillon
