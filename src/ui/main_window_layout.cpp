#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "audio/audio_format.h"
#include "audio/subtitle_format.h"
#include "conversion/progress.h"
#include "core/translation.h"
#include "settings/settings.h"
#include "ui/layout.h"
#include "ui/list_view.h"
#include "ui/main_window.h"
#include "ui/named_combo_box.h"
#include "ui/progress_announcer.h"
#include "ui/slider.h"

// The window's controls at their fixed places, in twips.
namespace quillon {

int px(int twips) {
    return qRound(twips / 15.0);
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

namespace {

QFont windowFont() {
    QFont font("Arial");
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

// A translated caption longer than its place takes the room it needs from the
// side away from the edge it keeps. The English captions keep the layout's
// places as they are.
void growInward(QLabel* label, const char* english, Qt::Alignment kept) {
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) +
                       label->contentsMargins().left() + label->contentsMargins().right();
    QRect place = label->geometry();
    if (label->text() == QString::fromUtf8(english) || needed <= place.width()) return;
    if (kept & Qt::AlignRight) {
        place.setLeft(place.right() + 1 - needed);
    } else {
        place.setWidth(needed);
    }
    label->setGeometry(place);
    label->setAlignment(kept | Qt::AlignVCenter);
}

QFont buttonFont() {
    QFont font("Arial");
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

}  // namespace

QIcon ApplicationIcon() {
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

namespace {
// The sliders' end words.
constexpr const char* kMax = QT_TRANSLATE_NOOP("MainWindow", "Max.");
constexpr const char* kMin = QT_TRANSLATE_NOOP("MainWindow", "Min.");
constexpr const char* kSlow = QT_TRANSLATE_NOOP("MainWindow", "Slow");
constexpr const char* kFast = QT_TRANSLATE_NOOP("MainWindow", "Fast");
}  // namespace

void MainWindow::buildControls() {
    setFont(windowFont());
    setMouseTracking(true);
    // The controls sit at their fixed places on a client area of the layout's size.
    // The window shows it whole where the screen has room, and scrolls it where
    // the screen is smaller (fitToScreen), so no control is ever off the screen.
    client_ = new QWidget;
    client_->setObjectName("ClientArea");
    client_->setFixedSize(px(8040), px(10230));
    client_->setMouseTracking(true);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ClientScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(client_);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroll_);
    setFixedSize(client_->size());

    auto button = [&](int number, QWidget* parent, const char* caption, int l, int t, int w,
                      int h) {
        auto* b = new QPushButton(WithMnemonic(caption), parent);
        b->setObjectName(QString("PushButton%1").arg(number));
        b->setFont(buttonFont());
        b->setAutoDefault(false);
        place(b, l, t, w, h);
        return b;
    };
    auto frame = [&](int number, QWidget* parent, const char* caption, int l, int t, int w, int h) {
        auto* f = new QGroupBox(WithMnemonic(caption), parent);
        f->setObjectName(QString("Frame%1").arg(number));
        place(f, l, t, w, h);
        return f;
    };
    auto label = [&](const char* name, QWidget* parent, const char* caption, int l, int t, int w,
                     int h) {
        auto* lab = new QLabel(WithMnemonic(caption), parent);
        lab->setObjectName(name);
        place(lab, l, t, w, h);
        return lab;
    };

    auto slider = [&](const char* name, QWidget* parent, int l, int t, int w, int h, int low,
                      int high, int tickInterval) {
        auto* s = new Slider(Qt::Horizontal, parent);
        s->setObjectName(name);
        place(s, l, t, w, h);
        s->setRange(low, high);
        s->setSingleStep(1);
        s->setPageStep(5);
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(tickInterval);
        // Only completed changes count: a drag reports its value when released.
        s->setTracking(false);
        return s;
    };

    documentList_ = new ListView(client_);
    documentList_->setObjectName("ListView1");
    place(documentList_, 120, 120, 7800, 2445);
    documentList_->setToolTip(
        QCoreApplication::translate("MainWindow",
                                    "Drag and drop files here. Double-click item to remove it. "
                                    "Alt+Up and Alt+Down move it."));
    documentList_->setHeaderLabels({QString(), QString()});

    addFilesButton_ = button(3, client_, "Add Word Files", 120, 2650, 3840, 405);
    addFolderButton_ = button(4, client_, "Add All Word Files In Folder", 4080, 2650, 3840, 405);
    clearButton_ = button(2, client_, "Clear List", 120, 3160, 3840, 405);
    samplesButton_ = button(5, client_, "Load Sample/Example Files", 4080, 3160, 3840, 405);

    volumeFrame_ = frame(1, client_, "Volume Control", 120, 3630, 7800, 1110);
    volumeSlider_ = slider("Slider1", volumeFrame_, 240, 315, 7305, 315, ranges::kVolumeMin,
                           ranges::kVolumeMax, 5);
    volumeLabel_ = label("lblVolume", volumeFrame_, "", 945, 675, 5835, 330);
    volumeLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    growInward(label("Label3", volumeFrame_, kMax, 7080, 720, 405, 225), kMax, Qt::AlignRight);
    growInward(label("Label2", volumeFrame_, kMin, 270, 720, 375, 195), kMin, Qt::AlignLeft);

    rateFrame_ = frame(4, client_, "Speed of Speech", 120, 4800, 7800, 1110);
    rateSlider_ =
        slider("Slider2", rateFrame_, 240, 270, 5625, 315, ranges::kRateMin, ranges::kRateMax, 1);
    testSpeechButton_ = button(14, rateFrame_, "Test Speed", 6120, 270, 1440, 345);
    rateLabel_ = label("lblSpeed", rateFrame_, "", 900, 675, 4275, 330);
    rateLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    growInward(label("Label6", rateFrame_, kSlow, 225, 720, 615, 255), kSlow, Qt::AlignLeft);
    growInward(label("Label5", rateFrame_, kFast, 5520, 720, 360, 225), kFast, Qt::AlignRight);

    voiceFrame_ = frame(2, client_, "Voice Used", 120, 5970, 7800, 810);
    voiceBox_ = new QComboBox(voiceFrame_);
    voiceBox_->setObjectName("Combo1");
    place(voiceBox_, 240, 300, 3000, 345);
    refreshVoicesButton_ = button(8, voiceFrame_, "Refresh List", 3360, 300, 1440, 345);
    addVoicesButton_ = button(6, voiceFrame_, "Add Voices", 4920, 300, 1320, 345);
    addLanguagesButton_ = button(10, voiceFrame_, "Add Lang", 6360, 300, 1200, 345);

    saveFrame_ =
        frame(5, client_, QT_TRANSLATE_NOOP("MainWindow", "Save Option"), 120, 6830, 7800, 2235);
    intoFolderButton_ = new QRadioButton(WithMnemonic("Save results to this folder:"), saveFrame_);
    intoFolderButton_->setObjectName("Option1");
    place(intoFolderButton_, 240, 300, 3615, 255);
    folderFrame_ = frame(3, saveFrame_, "", 480, 510, 6840, 780);
    folderBox_ = new QLineEdit(folderFrame_);
    folderBox_->setObjectName("Text1");
    place(folderBox_, 240, 300, 5670, 345);
    browseButton_ =
        button(7, folderFrame_, QT_TRANSLATE_NOOP("MainWindow", "..."), 6000, 300, 600, 345);
    besideButton_ =
        new QRadioButton(WithMnemonic("Save results in folder of original file"), saveFrame_);
    besideButton_->setObjectName("Option2");
    place(besideButton_, 240, 1410, 3615, 255);
    // The two drop-downs on a row of their own below the options, so neither
    // looks as if it belonged to one of them.
    auto dropDown = [&](const char* name, const char* caption, int left,
                        const std::vector<std::pair<const char*, const char*>>& items) {
        auto* box = new QComboBox(saveFrame_);
        NameDropDownByItsCaption(box);  // before Qt makes its own accessibility for it
        box->setObjectName(name);
        place(box, left + 1140, 1770, 2040, 345);
        for (const auto& [shown, word] : items)
            box->addItem(QCoreApplication::translate("AudioFormat", shown), word);
        QLabel* lab = label((std::string(name) + "Label").c_str(), saveFrame_, caption, left, 1770,
                            1080, 345);
        lab->setText(WithMnemonic(caption));
        lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lab->setBuddy(box);
        return box;
    };
    // Each offers its formats' table, in its order.
    std::vector<std::pair<const char*, const char*>> audio,
        subtitles = {{kNoSubtitlesChoice, kNoSubtitles}};
    for (const AudioFormat* format : AudioFormats())
        audio.emplace_back(format->choice, format->name);
    for (const SubtitleFormat* format : SubtitleFormats())
        subtitles.emplace_back(format->choice, format->name);
    formatBox_ = dropDown("Combo2", "Audio file:", 240, audio);
    subtitlesBox_ = dropDown("Combo3", "Subtitles:", 3660, subtitles);

    startButton_ = button(1, client_, "Start Converting To MP3", 120, 9180, 7800, 405);
    progressBar_ = new TextProgressBar(client_);
    progressBar_->setObjectName("ProgressBar1");
    place(progressBar_, 120, 9700, 7320, 405);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(true);
    progressBar_->setAlignment(Qt::AlignCenter);
    progressAnnouncer_ = new ProgressAnnouncer(progressBar_);
    SetProgressText(Tr("Progress", kProgressRestText));
    adviceButton_ = button(9, client_, QT_TRANSLATE_NOOP("MainWindow", "?"), 7560, 9700, 360, 405);

    // The pointer feedback: buttons show the custom pointer, the background,
    // the frames and the folder box the arrow. "Test Speed" has none.
    for (QWidget* watched : std::initializer_list<QWidget*>{
             startButton_, clearButton_, addFilesButton_, addFolderButton_, samplesButton_,
             addVoicesButton_, browseButton_, refreshVoicesButton_, adviceButton_,
             addLanguagesButton_, volumeFrame_, voiceFrame_, folderFrame_, rateFrame_,
             saveFrame_}) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
    folderBox_->setMouseTracking(true);
    folderBox_->installEventFilter(this);
    client_->installEventFilter(this);
}

// ---- The window on its screen ----

void MainWindow::showEvent(QShowEvent* event) {
    followScreen();
    fitToScreen();
    QWidget::showEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager's frame is known once the window is up: fit again
    // when it differs from the one the window was sized for.
    const QWindow* handle = windowHandle();
    if (isVisible() && handle != nullptr && !handle->frameMargins().isNull() &&
        handle->frameMargins() != frameUsed_) {
        fitToScreen();
    }
}

void MainWindow::followScreen() {
    QWindow* handle = windowHandle();
    if (handle == nullptr || followingScreen_) return;
    followingScreen_ = true;
    auto watch = [this](QScreen* screen) {
        disconnect(screenArea_);
        if (screen != nullptr)
            screenArea_ = connect(screen, &QScreen::availableGeometryChanged, this,
                                  [this] { fitToScreen(); });
    };
    watch(handle->screen());
    connect(handle, &QWindow::screenChanged, this, [this, watch](QScreen* screen) {
        watch(screen);
        fitToScreen();
    });
}

void MainWindow::fitToScreen() {
    const QScreen* where = screen();
    if (where == nullptr) return;
    // The frame the window manager puts around the window; before the window is
    // up, a title bar's height stands for it.
    QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    frameUsed_ = frame;
    if (frame.isNull()) {
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        frame = QMargins(0, std::max(title, fontMetrics().height() + 8), 0, 0);
    }
    const QRect area = where->availableGeometry();
    const QSize room = area.size().shrunkBy(frame);

    // The whole layout, and room for a scroll bar across each way it does not
    // fit: a bar below takes height, a bar beside takes width.
    const QSize layout = client_->size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    QSize size = layout;
    const bool vertical = size.height() > room.height();
    if (vertical) size.rwidth() += bar;
    if (size.width() > room.width()) {
        size.rheight() += bar;
        if (!vertical && size.height() > room.height()) size.rwidth() += bar;
    }
    // Rounding at a fractional scale may leave the view a pixel short of the
    // layout: no scroll bar is shown across when the layout's width fits.
    const bool fitsAcross = size.width() <= room.width();
    if (fitsAcross && vertical) size.rwidth() = std::min(room.width(), size.width() + 2);
    scroll_->setHorizontalScrollBarPolicy(fitsAcross ? Qt::ScrollBarAlwaysOff
                                                     : Qt::ScrollBarAsNeeded);
    size = size.boundedTo(room).expandedTo(QSize(1, 1));
    setFixedSize(size);

    // Wholly on the screen, title bar included: a window's position is its
    // frame's.
    const QSize outer = size.grownBy(frame);
    QPoint at = pos();
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    at.setY(
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (at != pos()) move(at);
}

}  // namespace quillon
