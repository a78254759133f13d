#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/real_platform.h"
#include "conversion/services.h"
#include "settings/settings_store.h"
#include "support/fake_platform.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "system/places.h"
#include "ui/main_window.h"

namespace quillon::test {

// A caption as it reads, without the mark of its Alt+letter ("&Clear List").
inline QString PlainCaption(QString text) {
    text.replace("&&", QChar(1));
    text.remove('&');
    text.replace(QChar(1), "&");
    return text;
}

// Lets the window's events run until its batch is through and its report shown.
inline void WaitForBatch(const MainWindow& window) {
    QTimer beat;  // never waits long for an event that does not come
    beat.start(20);
    while (window.BatchUnderWay()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// A screen of its own for one case of a test. The window tests share the
// offscreen platform's screen, and the scale is fixed when the program starts,
// so the test runs again in a process of its own on a screen of that size and
// scale. True in that process; the test's own process only waits for it.
inline bool OnScreen(const TempDir& dir, int width, int height, const char* scale) {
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

// A window with scripted dialogs, a settings file of its own, an empty
// program folder and a private TEMP.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest()
        : temp_("TEMP", dir.str() + "/tmp"),
          settings(dir.path() / "settings" / "Quillon Converter Software.ini") {
        std::filesystem::create_directories(dir.path() / "tmp");
        std::filesystem::create_directories(dir.path() / "app");
        oldAppFolder_ = SetAppFolderForTesting(dir.str() + "/app");
        speech.voices = {"English (Great Britain)", "German", "French"};
    }
    ~WindowTest() override { SetAppFolderForTesting(oldAppFolder_); }

    MainWindow& window() {
        if (!window_) window_ = std::make_unique<MainWindow>(services);
        return *window_;
    }
    MainWindow& started() {
        EXPECT_TRUE(window().StartUp());
        return window();
    }
    template <typename T>
    T* child(const char* name) {
        T* found = window().findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string stored(const std::string& key) { return settings.read(key, "(absent)"); }

    TempDir dir;
    ScopedEnv temp_;
    ScriptedDialogs dialogs;
    IniSettingsStore settings;
    FakeSpeechEngine speech;
    FakeWordProcessor word;
    NoProcessRunner processes;
    Services services{dialogs, settings, speech, word, processes};

  private:
    std::unique_ptr<MainWindow> window_;
    std::string oldAppFolder_;
};

// The real speech engine, word processor and encoder behind the window.
class RealProgramsTest : public WindowTest {
  protected:
    std::unique_ptr<SpeechEngine> realSpeech = MakeSpeechEngine();
    std::unique_ptr<WordProcessor> realWord = MakeWordProcessor();
    std::unique_ptr<ProcessRunner> realProcesses = MakeProcessRunner();
    Services real{dialogs, settings, *realSpeech, *realWord, *realProcesses};

    // Two short documents, their MP3s to go into "out/".
    void writeTwoDocuments() {
        first = dir.write("docs/first.txt", "The first document is short.\n");
        second = dir.write("docs/second.txt", "And so is the second one.\n");
        std::filesystem::create_directories(dir.path() / "out");
        settings.write("Text1", dir.str() + "/out/");
    }

    std::string first, second;
};

}  // namespace quillon::test
