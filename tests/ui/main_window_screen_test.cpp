#include <QAccessible>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "ui/qt_dialogs.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// A screen of its own for one case of a test. The window tests share the
// offscreen platform's screen, and the scale is fixed when the program starts,
// so the test runs again in a process of its own on a screen of that size and
// scale. True in that process; the test's own process only waits for it.
bool OnScreen(const TempDir& dir, int width, int height, const char* scale) {
    const QByteArray wanted =
        QByteArray::number(width) + "x" + QByteArray::number(height) + "@" + scale;
    const QByteArray running = qgetenv("QUILLON_TEST_SCREEN");
    if (!running.isEmpty()) return running == wanted;

    const std::string config =
        dir.write("screen-" + wanted.toStdString() + ".json",
                  "{\"screens\": [{\"name\": \"Test\", \"x\": 0, \"y\": 0, \"width\": " +
                      std::to_string(width) + ", \"height\": " + std::to_string(height) +
                      ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_TEST_SCREEN", QString::fromLatin1(wanted));
    env.insert("QT_SCALE_FACTOR", scale);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name()),
                 "-platform", "offscreen:configfile=" + QString::fromStdString(config)});
    child.waitForFinished(-1);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << wanted.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << "on a " << wanted.toStdString() << " screen";
    return false;
}

struct ScreenCase {
    int width, height;
    const char* scale;
};

TEST_F(WindowTest, TheWindowIsWhollyOnTheScreenAtEveryScaleAndScrollsToEachControl) {
    const ScreenCase cases[] = {{1280, 1024, "1"}, {1280, 1024, "2"}, {800, 600, "1.5"}};
    for (const ScreenCase& c : cases) {
        if (!OnScreen(dir, c.width, c.height, c.scale)) continue;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double scale = std::stod(c.scale);
        ASSERT_EQ(screen->geometry().size(),
                  QSize(qRound(c.width / scale), qRound(c.height / scale)));

        MainWindow& w = started();
        w.show();
        QCoreApplication::processEvents();
        const QRect free = screen->availableGeometry();
        EXPECT_TRUE(free.contains(w.frameGeometry()))
            << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        const QSize layout = child<QWidget>("ClientArea")->size();
        if (layout.height() < free.height() - 40) {
            EXPECT_EQ(w.size(), layout);  // room for it all: the whole layout, no scroll bar
        }

        // Every control, reached with Tab, is in sight, as much of it as the
        // window can show; the bar at the foot too.
        auto* scroll = child<QScrollArea>("ClientScroll");
        auto inSight = [&](QWidget* control) {
            const QRect view = scroll->viewport()->rect();
            const QRect at(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            const QRect seen = view & at;
            return seen.width() == std::min(at.width(), view.width()) &&
                   seen.height() == std::min(at.height(), view.height());
        };
        for (int i = 0; i < 18; ++i) {
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(inSight(w.focusWidget())) << w.focusWidget()->objectName().toStdString();
        }
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        EXPECT_TRUE(inSight(child<QWidget>("ProgressBar1")));
        // A control reached by its letter comes into sight too.
        w.activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
        EXPECT_TRUE(inSight(child<QWidget>("Slider1")));
    }
}

// With the window's real boxes: 40 documents that give no MP3.
TEST_F(WindowTest, AReportOfFortyFailuresFitsTheScreenWithItsListInADetailsPart) {
    const ScreenCase cases[] = {{1280, 1024, "1"}, {1280, 1024, "2"}};
    for (const ScreenCase& c : cases) {
        if (!OnScreen(dir, c.width, c.height, c.scale)) continue;
        QtDialogs boxes;
        Services withBoxes{boxes, settings, speech, word, processes};
        MainWindow w(withBoxes);
        boxes.setOwner(&w);
        ASSERT_TRUE(w.StartUp());
        w.show();
        for (int i = 1; i <= 40; ++i)
            w.List().Append(dir.str() + "/docs/a long name for a document number " +
                            std::to_string(i) + ".docx");

        QRect shown;
        QString text, details;
        bool detailsOpen = false;
        QAccessible::Role role = QAccessible::NoRole;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            shown = box->frameGeometry();
            text = box->text();
            details = box->detailedText();
            auto* list = box->findChild<QTextEdit*>();
            detailsOpen = list != nullptr && list->isVisible();
            role = QAccessible::queryAccessibleInterface(box)->role();
            box->accept();
        });
        watcher.start(10);
        w.findChild<QPushButton*>("PushButton1")->click();
        WaitForBatch(w);
        watcher.stop();

        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown))
            << shown.width() << "x" << shown.height();
        EXPECT_TRUE(text.startsWith("Done.\n\nNo MP3 file was made for 40 of 40 documents:"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("0 of 40 documents were converted")) << text.toStdString();
        EXPECT_EQ(details.count(".docx: "), 40);
        EXPECT_TRUE(detailsOpen);
        EXPECT_EQ(role, QAccessible::AlertMessage);  // read out as an alert
    }
}

}  // namespace
}  // namespace quillon::test
