#include <QEvent>
#include <QTest>

#include "app/error_report.h"
#include "ui/guarded_application.h"
#include "ui/window_fixture.h"

namespace quillon::test {
namespace {

// The settings folder turns into a plain file once the window is up: every
// later write fails, as on a full disk or a folder gone read-only.
TEST_F(WindowTest, AFailedSettingsWriteIsReportedAndTheWindowAndItsListCarryOn) {
    MainWindow& w = started();
    w.show();
    w.List().Append("/docs/a.doc");
    w.List().Append("/docs/b.doc");
    std::filesystem::remove_all(dir.path() / "settings");
    dir.write("settings", "not a folder");

    struct Case {
        const char* location;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"Form1.Text1_Change", [&] { child<QLineEdit>("Text1")->setText("/srv/out/"); }},
        {"Form1.Option2_Click", [&] { child<QRadioButton>("Option2")->click(); }},
        {"Form1.Combo1_Click", [&] { child<QComboBox>("Combo1")->setCurrentIndex(2); }},
        {"Form1.Slider1_Change",
         [&] { child<QSlider>("Slider1")->triggerAction(QAbstractSlider::SliderPageStepSub); }},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        c.action();
        ASSERT_FALSE(dialogs.shown().empty()) << c.location;
        for (const auto& shown : dialogs.shown()) {
            EXPECT_EQ(shown.title, "Application Error");
            EXPECT_NE(
                shown.text.find(std::string("in Quillon2021/08/31.") + c.location + " at line "),
                std::string::npos)
                << shown.text;
        }
    }
    EXPECT_EQ(w.RowCount(), 2);
    EXPECT_EQ(w.RowText(2), "/docs/b.doc");
    EXPECT_TRUE(w.Option2());
    EXPECT_EQ(w.VoiceIndex(), 2);
    EXPECT_EQ(w.Volume(), 95);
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
