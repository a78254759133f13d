#include <QEvent>
#include <QTest>

#include "core/error_report.h"
#include "core/identity.h"
#include "ui/guarded_application.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// The settings folder turns into a plain file once the window is up: every
// later write fails, as on a full disk or a folder gone read-only. The user
// hears it once, in plain words; each change still applies, and the window
// and its list carry on.
TEST_F(WindowTest, AFailedSettingsWriteIsToldOnceInPlainWordsAndTheWindowAndItsListCarryOn) {
    MainWindow& w = started();
    w.show();
    w.List().Append("/docs/a.doc");
    w.List().Append("/docs/b.doc");
    std::filesystem::remove_all(dir.path() / "settings");
    dir.write("settings", "not a folder");
    dialogs.clear();

    const std::function<void()> changes[] = {
        [&] { child<QLineEdit>("Text1")->setText("/srv/out/"); },
        [&] { child<QRadioButton>("Option2")->click(); },
        [&] { child<QComboBox>("Combo1")->setCurrentIndex(2); },
        [&] { child<QSlider>("Slider1")->triggerAction(QAbstractSlider::SliderPageStepSub); },
        [&] { child<QSlider>("Slider1")->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
        [&] { child<QRadioButton>("Option1")->click(); },
    };
    for (const auto& change : changes) change();

    ASSERT_EQ(dialogs.shown().size(), 1u);
    const auto& told = dialogs.shown()[0];
    EXPECT_EQ(told.title, ApplicationTitle());
    EXPECT_EQ(told.icon, MsgIcon::None);
    EXPECT_EQ(told.text.rfind("The output folder could not be saved", 0), 0u) << told.text;
    EXPECT_NE(told.text.find("settings/Quillon Converter Software.ini cannot be written (Not a "
                             "directory)"),
              std::string::npos)
        << told.text;
    EXPECT_NE(told.text.find("The change applies until the program closes."), std::string::npos);
    EXPECT_EQ(told.text.find("screenshot"), std::string::npos);

    EXPECT_EQ(w.RowCount(), 2);
    EXPECT_EQ(w.RowText(2), "/docs/b.doc");
    EXPECT_EQ(w.Place(), OutputPlace::IntoFolder);
    EXPECT_EQ(w.VoiceIndex(), 2);
    EXPECT_EQ(w.Volume(), 96);
    EXPECT_EQ(w.FolderText(), "/srv/out/");

    // What was not saved is read back for the rest of the session: the folder
    // browser opens where the user last chose.
    dialogs.answerFolder("/srv/chosen");
    child<QPushButton>("PushButton7")->click();
    child<QPushButton>("PushButton7")->click();
    EXPECT_EQ(dialogs.lastFolderStart, "/srv/chosen");
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// A settings folder that cannot be written from the start: the start-up's own
// writes (the samples' record, the folder, the options) give one message.
TEST_F(WindowTest, AStoreThatCannotBeWrittenAtStartUpIsToldOnceAndTheWindowStarts) {
    dir.write("blocked", "a file where the settings folder should be");
    IniSettingsStore blocked(dir.path() / "blocked" / "Quillon Converter Software.ini");
    Services withBlocked{dialogs, blocked, speech, word, processes};
    MainWindow w(withBlocked);
    ASSERT_TRUE(w.StartUp());
    w.findChild<QSlider*>("Slider2")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    w.findChild<QComboBox*>("Combo1")->setCurrentIndex(1);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_NE(dialogs.messages()[0].find("could not be saved"), std::string::npos);
    EXPECT_EQ(w.Rate(), -2);
    EXPECT_EQ(w.VoiceIndex(), 1);
}

// A control whose event handling fails in a way no handler foresaw.
class Failing : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("out of luck");
        return QObject::event(e);
    }
};

TEST_F(WindowTest, AFailureEscapingAnEventHandlerIsReportedAndTheProgramGoesOn) {
    auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    app->setReport(&dialogs);
    Failing control;
    control.setObjectName("PushButton5");
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&control, &event);
    app->setReport(nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0],
              ErrorReportText("out of luck", "Quillon2021/08/31.Form1.PushButton5", 0));
    EXPECT_EQ(dialogs.shown()[0].title, "Application Error");
}

}  // namespace
}  // namespace quillon::test
