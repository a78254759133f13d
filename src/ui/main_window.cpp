#include "ui/main_window.h"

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

#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup.h"
#include "base/failure.h"
#include "base/identity.h"
#include "pipeline/driver.h"
#include "pipeline/extraction.h"
#include "pipeline/lexicon.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "speech/speech_controls.h"
#include "speech/voice_list.h"
#include "ui/list_view.h"
#include "ui/slider.h"

namespace quillon {

namespace {

constexpr int kListColumnTwips = 7000;

int px(int twips) {
    return qRound(twips / 15.0);
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A bar that draws its text exactly as written: the plain bar would read
// "%p", "%v" and "%m" in a file name as placeholders.
class TextProgressBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;
    QString text() const override { return text_; }
    void setBarText(const QString& text) {
        text_ = text;
        update();
    }

  private:
    QString text_;
};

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

QFont windowFont() {
    QFont font("Arial");
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont() {
    QFont font("Arial");
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

// The program's icon: a speech bubble with a note, drawn so no file is needed.
QIcon applicationIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 2, 28, 22, 6, 6);
    painter.drawPolygon(QPolygon({QPoint(8, 22), QPoint(8, 30), QPoint(16, 22)}));
    painter.setBrush(Qt::white);
    painter.drawEllipse(9, 13, 7, 6);
    painter.drawRect(14, 6, 2, 10);
    painter.drawRect(14, 6, 8, 2);
    painter.drawEllipse(17, 11, 7, 6);
    painter.drawRect(22, 6, 2, 8);
    return QIcon(pixmap);
}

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

MainWindow::MainWindow(Services& services, QWidget* parent) : QWidget(parent), services_(services) {
    setObjectName("Form1");
    buildControls();
    comboView_ = std::make_unique<ComboView>(combo1_);
    slider1View_ = std::make_unique<SliderAdapter>(slider1_, lblVolume_);
    slider2View_ = std::make_unique<SliderAdapter>(slider2_, lblSpeed_);
    connectHandlers();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    setFont(windowFont());
    setFixedSize(px(8040), px(9810));
    setMouseTracking(true);

    auto button = [&](int number, QWidget* parent, const char* caption, int l, int t, int w,
                      int h) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QString("PushButton%1").arg(number));
        b->setFont(buttonFont());
        b->setAutoDefault(false);
        place(b, l, t, w, h);
        pushButton_[number] = b;
        return b;
    };
    auto frame = [&](int number, QWidget* parent, const char* caption, int l, int t, int w, int h) {
        auto* f = new QGroupBox(QString::fromUtf8(caption), parent);
        f->setObjectName(QString("Frame%1").arg(number));
        place(f, l, t, w, h);
        frame_[number] = f;
        return f;
    };
    auto label = [&](const char* name, QWidget* parent, const char* caption, int l, int t, int w,
                     int h) {
        auto* lab = new QLabel(QString::fromUtf8(caption), parent);
        lab->setObjectName(name);
        place(lab, l, t, w, h);
        return lab;
    };

    listView1_ = new ListView(this);
    listView1_->setObjectName("ListView1");
    place(listView1_, 120, 120, 7800, 2445);
    listView1_->setToolTip(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
        "of window to reveal full names.");
    listView1_->setHeaderLabels({QString()});

    button(3, this, "Add Word Files", 120, 2650, 3840, 405);
    button(4, this, "Add All Word Files In Folder", 4080, 2650, 3840, 405);
    button(2, this, "Clear List", 120, 3160, 3840, 405);
    button(5, this, "Load Sample/Example Files", 4080, 3160, 3840, 405);

    QGroupBox* f1 = frame(1, this, "Volume Control", 120, 3630, 7800, 1110);
    slider1_ = new Slider(Qt::Horizontal, f1);
    slider1_->setObjectName("Slider1");
    place(slider1_, 240, 315, 7305, 315);
    slider1_->setRange(0, 100);
    slider1_->setSingleStep(1);
    slider1_->setPageStep(5);
    slider1_->setTickPosition(QSlider::TicksBelow);
    slider1_->setTickInterval(5);
    lblVolume_ = label("lblVolume", f1, "", 945, 675, 5835, 330);
    lblVolume_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label("Label3", f1, "Max.", 7080, 720, 405, 225);
    label("Label2", f1, "Min.", 270, 720, 375, 195);

    QGroupBox* f4 = frame(4, this, "Speed of Speech", 120, 4800, 7800, 1110);
    slider2_ = new Slider(Qt::Horizontal, f4);
    slider2_->setObjectName("Slider2");
    place(slider2_, 240, 270, 5625, 315);
    slider2_->setRange(-10, 10);
    slider2_->setSingleStep(1);
    slider2_->setPageStep(5);
    slider2_->setTickPosition(QSlider::TicksBelow);
    slider2_->setTickInterval(1);
    button(14, f4, "Test Speed", 6120, 270, 1440, 345);
    lblSpeed_ = label("lblSpeed", f4, "", 900, 675, 4275, 330);
    lblSpeed_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label("Label6", f4, "Slow", 225, 720, 615, 255);
    label("Label5", f4, "Fast", 5520, 720, 360, 225);
    // Only completed changes count: a drag reports its value when released.
    slider1_->setTracking(false);
    slider2_->setTracking(false);

    QGroupBox* f2 = frame(2, this, "Voice Used", 120, 5970, 7800, 810);
    combo1_ = new QComboBox(f2);
    combo1_->setObjectName("Combo1");
    place(combo1_, 240, 300, 3000, 345);
    button(8, f2, "Refresh List", 3360, 300, 1440, 345);
    button(6, f2, "Add Voices", 4920, 300, 1320, 345);
    button(10, f2, "Add Lang", 6360, 300, 1200, 345);

    QGroupBox* f5 = frame(5, this, "Save Option", 120, 6830, 7800, 1815);
    option1_ = new QRadioButton("Save results to this folder:", f5);
    option1_->setObjectName("Option1");
    place(option1_, 240, 300, 3615, 255);
    QGroupBox* f3 = frame(3, f5, "", 480, 510, 6840, 780);
    text1_ = new QLineEdit(f3);
    text1_->setObjectName("Text1");
    place(text1_, 240, 300, 5670, 345);
    button(7, f3, "...", 6000, 300, 600, 345);
    option2_ = new QRadioButton("Save results in folder of original file", f5);
    option2_->setObjectName("Option2");
    place(option2_, 240, 1410, 3615, 255);

    button(1, this, "Start Converting To MP3", 120, 8760, 7800, 405);
    progressBar1_ = new TextProgressBar(this);
    progressBar1_->setObjectName("ProgressBar1");
    place(progressBar1_, 120, 9280, 7320, 405);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(true);
    progressBar1_->setAlignment(Qt::AlignCenter);
    SetProgressText("Progress Bar");
    button(9, this, "?", 7560, 9280, 360, 405);

    // The pointer feedback: buttons show the custom pointer, the background,
    // the frames and the folder box the arrow. "Test Speed" has none.
    for (int n = 1; n <= 10; ++n) {
        pushButton_[n]->setMouseTracking(true);
        pushButton_[n]->installEventFilter(this);
    }
    for (int n = 1; n <= 5; ++n) {
        frame_[n]->setMouseTracking(true);
        frame_[n]->installEventFilter(this);
    }
    text1_->setMouseTracking(true);
    text1_->installEventFilter(this);
}

void MainWindow::reportPronunciationList() {
    const std::string path = PronunciationListPath();
    std::vector<LexiconProblem> problems;
    try {
        ReadLexiconFile(path, &problems);
    } catch (const Failure& failure) {
        problems.push_back({0, failure.what()});
    }
    if (!problems.empty()) ShowInfo(services_.dialogs, LexiconProblemsMessage(path, problems));
}

void MainWindow::connectHandlers() {
    connect(pushButton_[1], &QPushButton::clicked, this,
            [this] { handle("PushButton1_Click", [this] { startOrStopBatch(); }); });
    connect(pushButton_[2], &QPushButton::clicked, this, [this] {
        handle("PushButton2_Click", [this] { PushButton2_Click(*this, *this, services_); });
    });
    connect(pushButton_[3], &QPushButton::clicked, this, [this] {
        handle("PushButton3_Click", [this] { PushButton3_Click(*this, services_); });
    });
    connect(pushButton_[4], &QPushButton::clicked, this, [this] {
        handle("PushButton4_Click", [this] { PushButton4_Click(*this, *this, services_); });
    });
    connect(pushButton_[5], &QPushButton::clicked, this, [this] {
        handle("PushButton5_Click", [this] { PushButton5_Click(*this, services_); });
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
        handle("ListView1_KeyDown", [this, code] { ListView1_KeyDown(*this, *this, code); });
    };
    listView1_->onDoubleClick = [this] {
        handle("ListView1_DblClick", [this] { ListView1_KeyDown(*this, *this, 46); });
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
               [this, &paths] { ListView1_OLEDragDrop(*this, paths, &services_.dialogs); });
    };
    listView1_->onMouseDown = [this](QPoint position) {
        handle("ListView1_MouseDown", [this, position] {
            drag_.MouseDown();
            if (listView1_->itemAt(position) != nullptr) {
                drag_.ItemClick(*this);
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
            drag_.MouseMove(*this, *this, row, QCursor::pos().y());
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
        setWindowIcon(applicationIcon());
        SetApplicationTitle();
    });
    bool voices = false;
    trap.step(132, [&] { voices = FillVoiceList(*comboView_, false, services_); });
    if (!voices) return false;
    trap.step(134, [this] {
        setSliderFromStore(slider1_,
                           ReadIntSetting(services_.settings, keys::kVolume, defaults::kVolume));
    });
    trap.step(136, [this] {
        setSliderFromStore(slider2_,
                           ReadIntSetting(services_.settings, keys::kRate, defaults::kRate));
    });
    trap.step(138, [this] { lblVolume_->setText(q(VolumeLabel(slider1_->value()))); });
    trap.step(140, [this] { lblSpeed_->setText(q(RateLabel(slider2_->value()))); });
    trap.step(142, [this] {
        const std::string desktop = DefaultOutputFolder();
        SetText1(services_.settings.read(keys::kText1, desktop));
    });
    trap.step(144, [this] { listView1_->setHeaderLabels({" Word File(s)"}); });
    trap.step(146, [this] { listView1_->setColumnWidth(0, px(kListColumnTwips)); });
    trap.step(148, [this] {
        setOptionValue(option1_,
                       ReadBoolean(services_.settings.read(keys::kOption1, defaults::kOption1)));
    });
    trap.step(150, [this] {
        setOptionValue(option2_,
                       ReadBoolean(services_.settings.read(keys::kOption2, defaults::kOption2)));
    });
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
    // Every setting was stored when it changed, so nothing is written here. In the
    // middle of a batch or Test Speed the run is stopped as "Stop Converting"
    // stops it, and the program ends when the handler has returned.
    if (handlerDepth_ > 0) {
        closing_ = true;
        RequestStop();
    }
}

// ---- Start and stop ----

namespace {
constexpr const char* kStartCaption = "Start Converting To MP3";
constexpr const char* kStopCaption = "Stop Converting";

std::string documentLines(const std::vector<std::string>& rows, const std::vector<bool>& converted,
                          bool which) {
    std::string lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (converted[i] == which) lines += "\r\n" + rows[i];
    }
    return lines;
}
}  // namespace

std::string StoppedMessage(const std::vector<std::string>& rows,
                           const std::vector<bool>& converted) {
    const auto done = static_cast<size_t>(std::count(converted.begin(), converted.end(), true));
    const std::string of = " of " + std::to_string(rows.size());
    return std::string("Stopped.") + "\r\n\r\n" + "Converted: " + std::to_string(done) + of +
           documentLines(rows, converted, true) + "\r\n\r\n" +
           "Not converted: " + std::to_string(rows.size() - done) + of +
           documentLines(rows, converted, false);
}

void MainWindow::startOrStopBatch() {
    if (batchRunning_) {
        // "Stop Converting": the running program ends at once, the document in
        // progress leaves no file, the MP3s already made stay. A click after the
        // last document is through comes too late: the batch says "Done.".
        if (!batchFinished_) stopClicked_ = true;
        RequestStop();
        return;
    }
    if (!ConversionRunning()) reportPronunciationList();
    batchRows_.clear();
    for (int i = 1; i <= Count(); ++i) batchRows_.push_back(Text(i));
    batchConverted_.assign(batchRows_.size(), false);
    stopClicked_ = false;
    batchFinished_ = false;
    startingBatch_ = true;
    PushButton1_Click(*this, services_);
    // The batch clears its flag on every way out; the button reads "Start" again.
    if (batchRunning_) SetConversionRunning(false);
    startingBatch_ = false;
    if (stopClicked_ && !closing_) {
        Trap trap(services_.dialogs, std::string(kLocationPrefix) + "Form1.PushButton1_Click");
        trap.step(
            246, [&] { ShowInfo(services_.dialogs, StoppedMessage(batchRows_, batchConverted_)); });
    }
    stopClicked_ = false;
}

void MainWindow::SetConversionRunning(bool running) {
    conversionRunning_ = running;
    // Only the batch of the start button turns it into the stop button; Test
    // Speed sets the same flag.
    if (startingBatch_ && running != batchRunning_) {
        batchRunning_ = running;
        pushButton_[1]->setText(running ? kStopCaption : kStartCaption);
    }
}

void MainWindow::DocumentDone(int documentNumber, const std::string& /*documentPath*/,
                              const std::string& outputPath) {
    const auto index = static_cast<size_t>(documentNumber - 1);
    if (!outputPath.empty() && index < batchConverted_.size()) batchConverted_[index] = true;
    if (index + 1 == batchConverted_.size() && !stopClicked_) batchFinished_ = true;
}

// ---- DocumentList ----

int MainWindow::Count() const {
    return listView1_->topLevelItemCount();
}

std::string MainWindow::Text(int position) const {
    CheckRowPosition(position, Count());
    return listView1_->topLevelItem(position - 1)->text(0).toStdString();
}

void MainWindow::SetText(int position, const std::string& text) {
    CheckRowPosition(position, Count());
    listView1_->topLevelItem(position - 1)->setText(0, q(text));
}

void MainWindow::Append(const std::string& text) {
    auto* item = new QTreeWidgetItem(listView1_);
    item->setText(0, q(text));
}

void MainWindow::Remove(int position) {
    CheckRowPosition(position, Count());
    delete listView1_->takeTopLevelItem(position - 1);
}

void MainWindow::Clear() {
    listView1_->clear();
}

int MainWindow::Selected() const {
    const QList<QTreeWidgetItem*> selected = listView1_->selectedItems();
    if (selected.isEmpty()) return 0;
    return listView1_->indexOfTopLevelItem(selected.front()) + 1;
}

void MainWindow::Select(int position) {
    CheckRowPosition(position, Count());
    QTreeWidgetItem* item = listView1_->topLevelItem(position - 1);
    listView1_->setCurrentItem(item);
    item->setSelected(true);
}

void MainWindow::ScrollTo(int position) {
    CheckRowPosition(position, Count());
    listView1_->scrollToItem(listView1_->topLevelItem(position - 1));
}

// ---- ConversionHost ----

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
    return quillon::PronunciationListPath(services_.settings).string();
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
}

// ---- OutputLocationView ----

void MainWindow::SetFrame3Enabled(bool enabled) {
    frame_[3]->setEnabled(enabled);
}

void MainWindow::SetText1(const std::string& text) {
    text1_->setText(q(text));
}

}  // namespace quillon
