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
#include <QUrl>
#include <cstdlib>

#include "app/startup.h"
#include "conversion/driver.h"
#include "conversion/extraction.h"
#include "conversion/lexicon.h"
#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/identity.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "system/file_helpers.h"
#include "ui/batch_controller.h"
#include "ui/layout.h"
#include "ui/list_view.h"
#include "ui/slider.h"
#include "ui/speech_controls.h"
#include "ui/voice_list.h"

namespace quillon {

namespace {

constexpr int kListColumnTwips = 7000;

Failure invalidPropertyValue() {
    return Failure(380, "Invalid property value");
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
    void SetListIndex(int index) override {
        if (index < -1 || index >= combo_->count()) throw invalidPropertyValue();
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(index);
    }

  private:
    QComboBox* combo_;
};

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
    if (path.empty()) return false;
    QImageReader reader(q(path));
    QImage image = reader.read();
    if (image.isNull()) {
        QImageReader ico(q(path), "ico");
        image = ico.read();
    }
    if (image.isNull()) return false;
    QFile file(q(path));
    std::optional<std::pair<int, int>> hotSpot;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(64);
        hotSpot = CursorHotSpot(std::string(head.constData(), static_cast<size_t>(head.size())));
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    cursor = hotSpot ? QCursor(pixmap, hotSpot->first, hotSpot->second) : QCursor(pixmap, 0, 0);
    return true;
}

}  // namespace

template <typename F>
void MainWindow::handle(const char* name, F&& handler) {
    ++handlerDepth_;
    // The last guard: whatever a handler lets escape is reported with the
    // handler's location, and the window carries on.
    Trap trap(services_.dialogs, std::string(kLocationPrefix) + "Form1." + name);
    trap.step(0, std::forward<F>(handler));
    // Closed while a batch or Test Speed ran: it has stopped, so the program ends.
    if (--handlerDepth_ == 0 && closing_) QCoreApplication::quit();
}

MainWindow::MainWindow(Services& services, QWidget* parent)
    : QWidget(parent),
      settings_(services.settings, services.dialogs),
      services_{services.dialogs, settings_, services.speech, services.word, services.processes} {
    setObjectName("Form1");
    buildControls();
    makeAccessible();
    comboView_ = std::make_unique<ComboView>(combo1_);
    slider1View_ = std::make_unique<SliderAdapter>(slider1_, lblVolume_);
    slider2View_ = std::make_unique<SliderAdapter>(slider2_, lblSpeed_);
    batch_ = std::make_unique<BatchController>(*this, services_, [this](const char* caption) {
        pushButton_[1]->setText(WithMnemonic(caption));
    });
    connectHandlers();
}

MainWindow::~MainWindow() {
    // The controls go before the window: focus moving among them then is not
    // followed.
    disconnect(focusFollow_);
}

void MainWindow::connectHandlers() {
    connect(pushButton_[1], &QPushButton::clicked, this,
            [this] { handle("PushButton1_Click", [this] { batch_->StartOrStop(); }); });
    connect(pushButton_[2], &QPushButton::clicked, this, [this] {
        handle("PushButton2_Click", [this] { PushButton2_Click(*listView1_, *this, services_); });
    });
    connect(pushButton_[3], &QPushButton::clicked, this, [this] {
        handle("PushButton3_Click", [this] { PushButton3_Click(*listView1_, services_); });
    });
    connect(pushButton_[4], &QPushButton::clicked, this, [this] {
        handle("PushButton4_Click", [this] { PushButton4_Click(*listView1_, *this, services_); });
    });
    connect(pushButton_[5], &QPushButton::clicked, this, [this] {
        handle("PushButton5_Click", [this] { PushButton5_Click(*listView1_, services_); });
    });
    connect(pushButton_[6], &QPushButton::clicked, this, [this] {
        handle("PushButton6_Click", [this] { PushButton6_Click(services_.dialogs); });
    });
    connect(pushButton_[7], &QPushButton::clicked, this, [this] {
        handle("PushButton7_Click", [this] { PushButton7_Click(*this, services_); });
    });
    connect(pushButton_[8], &QPushButton::clicked, this, [this] {
        handle("PushButton8_Click", [this] { PushButton8_Click(*comboView_, services_); });
    });
    connect(pushButton_[9], &QPushButton::clicked, this, [this] {
        handle("PushButton9_Click", [this] {
            Trap trap(services_.dialogs, std::string(kLocationPrefix) + "Form1.PushButton9_Click");
            trap.step(100, [this] { ShowInfo(services_.dialogs, MultitaskAdviceText()); });
        });
    });
    connect(pushButton_[10], &QPushButton::clicked, this, [this] {
        handle("PushButton10_Click", [this] { PushButton10_Click(services_.dialogs); });
    });
    connect(pushButton_[14], &QPushButton::clicked, this, [this] {
        handle("PushButton14_Click", [this] { PushButton14_Click(*this, services_); });
    });

    connect(slider1_, &QSlider::valueChanged, this, [this] {
        handle("Slider1_Change", [this] { Slider1_Change(*slider1View_, *this, services_); });
    });
    connect(slider2_, &QSlider::valueChanged, this, [this] {
        handle("Slider2_Change", [this] { Slider2_Change(*slider2View_, *this, services_); });
    });
    connect(combo1_, &QComboBox::currentIndexChanged, this,
            [this] { handle("Combo1_Click", [this] { Combo1_Click(*comboView_, services_); }); });

    connect(option1_, &QRadioButton::clicked, this,
            [this] { handle("Option1_Click", [this] { Option_Click(1, *this, services_); }); });
    connect(option2_, &QRadioButton::clicked, this,
            [this] { handle("Option2_Click", [this] { Option_Click(2, *this, services_); }); });
    connect(text1_, &QLineEdit::textChanged, this, [this](const QString& text) {
        handle("Text1_Change", [this, &text] { Text1_Change(text.toStdString(), services_); });
    });

    listView1_->onKeyDown = [this](int code) {
        handle("ListView1_KeyDown", [this, code] { ListView1_KeyDown(*listView1_, *this, code); });
    };
    listView1_->onDoubleClick = [this] {
        handle("ListView1_DblClick", [this] { ListView1_KeyDown(*listView1_, *this, 46); });
    };
    listView1_->onDragOver = [](const QMimeData* data) {
        bool files = false;
        if (data != nullptr && data->hasUrls()) {
            for (const QUrl& url : data->urls()) files = files || url.isLocalFile();
        }
        return ListView1_OLEDragOver(files);
    };
    listView1_->onDrop = [this](const QMimeData* data) {
        std::vector<std::string> paths;
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            QString path = url.toLocalFile();
            while (path.size() > 1 && path.endsWith('/')) path.chop(1);
            paths.push_back(path.toStdString());
        }
        handle("ListView1_OLEDragDrop",
               [this, &paths] { ListView1_OLEDragDrop(*listView1_, paths, &services_.dialogs); });
    };
    listView1_->onMouseDown = [this](QPoint position) {
        handle("ListView1_MouseDown", [this, position] {
            drag_.MouseDown();
            if (listView1_->itemAt(position) != nullptr) {
                drag_.ItemClick(*listView1_);
                // The drag picture is read again at every item click.
                hasDragCursor_ = loadCursorFile(DragPointerPath(), dragCursor_);
            }
            applyListCursor();
        });
    };
    listView1_->onMouseMove = [this](QPoint position) {
        handle("ListView1_MouseMove", [this, position] {
            QTreeWidgetItem* item = listView1_->itemAt(position);
            const int row = item == nullptr ? 0 : listView1_->indexOfTopLevelItem(item) + 1;
            drag_.MouseMove(*listView1_, *this, row, QCursor::pos().y());
            applyListCursor();
        });
    };
    listView1_->onMouseUp = [this] {
        handle("ListView1_MouseUp", [this] {
            drag_.MouseUp();
            listView1_->viewport()->unsetCursor();
        });
    };
}

// ---- Start-up ----

bool MainWindow::StartUp() {
    Trap trap(services_.dialogs, StartUpLocation());
    trap.step(100, [this] { loadSkin(); });
    trap.step(102, [this] { loadHandCursor(); });
    trap.step(108, [this] {
        if (services_.settings.read(keys::kSnapshot, "").empty())
            TakeSamplesSnapshot(services_.settings);
    });
    trap.step(130, [this] {
        setWindowTitle(QString::fromUtf8(kProductName));
        setWindowIcon(ApplicationIcon());
        SetApplicationTitle();
    });
    bool voices = false;
    trap.step(132, [&] { voices = FillVoiceList(*comboView_, false, services_); });
    if (!voices) return false;
    // A stored value that cannot be used is reported, and its control keeps
    // what it shows.
    StoredSettings stored;
    trap.step(134, [&] { stored = ReadStoredSettings(services_.settings); });
    auto apply = [&](int line, const char* key, auto&& set) {
        trap.step(line, [&] {
            if (const Failure* failure = stored.problem(key)) throw *failure;
            set();
        });
    };
    apply(134, keys::kVolume, [&] { setSliderFromStore(slider1_, stored.volume); });
    apply(136, keys::kRate, [&] { setSliderFromStore(slider2_, stored.rate); });
    trap.step(138, [this] { lblVolume_->setText(q(VolumeLabel(slider1_->value()))); });
    trap.step(140, [this] { lblSpeed_->setText(q(RateLabel(slider2_->value()))); });
    apply(142, keys::kText1, [&] { SetText1(stored.folder); });
    trap.step(144, [this] { listView1_->setHeaderLabels({" Word File(s)"}); });
    trap.step(146, [this] { listView1_->setColumnWidth(0, px(kListColumnTwips)); });
    apply(148, keys::kOption1, [&] { setOptionValue(option1_, stored.option1); });
    apply(150, keys::kOption2, [&] { setOptionValue(option2_, stored.option2); });
    trap.step(152, [this] { SetFrame3Enabled(option1_->isChecked()); });
    bool word = true;
    trap.step(158, [&] { word = CheckWordInstalled(services_); });
    if (!word) return false;
    TempFolderTest(services_.dialogs);
    return true;
}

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
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(errors::kPermissionDenied, "Permission denied");
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void MainWindow::loadHandCursor() {
    hasHandCursor_ = loadCursorFile(HandCursorFilePath(), handCursor_);
}

void MainWindow::setSliderFromStore(QSlider* slider, int value) {
    if (value < slider->minimum() || value > slider->maximum()) throw invalidPropertyValue();
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

void MainWindow::setOptionValue(QRadioButton* option, bool value) {
    if (value == option->isChecked()) return;
    if (value) {
        option->setChecked(true);
        // Turning an option on by code runs its click handler, as a click would.
        Option_Click(option == option1_ ? 1 : 2, *this, services_);
        return;
    }
    // Clearing the selected option of a group: only stored settings do this.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// ---- Pointer ----

void MainWindow::SetMousePointer(int value) {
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
    if (pointer_ == pointer::kHourglass || pointer_ == value) return;
    SetMousePointer(value);
}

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
    if (childAt(event->position().toPoint()) == nullptr) hoverPointer(pointer::kDefault);
    QWidget::mouseMoveEvent(event);
}

void MainWindow::applyListCursor() {
    if (drag_.showsDragPointer() && drag_.buttonDown() && hasDragCursor_) {
        listView1_->viewport()->setCursor(dragCursor_);
    } else if (!drag_.buttonDown()) {
        listView1_->viewport()->unsetCursor();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Every setting was stored when it changed, so nothing is written here. A
    // batch or Test Speed under way is stopped as "Stop Converting" stops it; a
    // Test Speed ends the program when its handler has returned.
    if (batch_->UnderWay()) batch_->Close();
    if (handlerDepth_ > 0) {
        closing_ = true;
        RequestStop();
    }
}

void MainWindow::SetConversionRunning(bool running) {
    conversionRunning_ = running;
}

DocumentList& MainWindow::List() {
    return *listView1_;
}

bool MainWindow::BatchUnderWay() const {
    return batch_->UnderWay();
}

// ---- ConversionHost ----

int MainWindow::RowCount() {
    return listView1_->Count();
}
std::string MainWindow::RowText(int position) {
    return listView1_->Text(position);
}

int MainWindow::VoiceIndex() {
    return combo1_->currentIndex();
}
int MainWindow::Volume() {
    return slider1_->value();
}
int MainWindow::Rate() {
    return slider2_->value();
}
bool MainWindow::Option1() {
    return option1_->isChecked();
}
bool MainWindow::Option2() {
    return option2_->isChecked();
}
std::string MainWindow::FolderText() {
    return text1_->text().toStdString();
}
std::string MainWindow::PronunciationListPath() {
    return quillon::PronunciationListPath(settings_.stored()).string();
}
int MainWindow::ProgressValue() {
    return progressBar1_->value();
}

void MainWindow::SetProgressValue(int value) {
    progressBar1_->setValue(std::clamp(value, 0, 100));
}

void MainWindow::SetProgressText(const std::string& text) {
    progressText_ = text;
    static_cast<TextProgressBar*>(progressBar1_)->setBarText(q(text));
    // Screen readers hear the bar by its status text, not by its number alone,
    // and are told when it changes (Qt 6.4 does not tell them itself).
    if (progressBar1_->accessibleName() != q(text)) {
        progressBar1_->setAccessibleName(q(text));
        QAccessibleEvent renamed(progressBar1_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

// ---- OutputLocationView ----

void MainWindow::SetFrame3Enabled(bool enabled) {
    frame_[3]->setEnabled(enabled);
}

void MainWindow::SetText1(const std::string& text) {
    text1_->setText(q(text));
}

}  // namespace quillon
