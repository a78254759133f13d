#include <QDir>
#include <QFileInfo>
#include <string>
#include <vector>

#include "app/real_platform.h"
#include "app/translations.h"
#include "conversion/services.h"
#include "doclist/doclist.h"
#include "documents/word_processor.h"
#include "settings/settings_store.h"
#include "speech/speech_engine.h"
#include "system/posix_process.h"
#include "system/process.h"
#include "ui/guarded_application.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

int main(int argc, char** argv) {
    quillon::ResetInheritedProcessState();
    quillon::QtDialogs dialogs;
    quillon::GuardedApplication app(argc, argv);
    app.setReport(&dialogs);
    // The user's language, before any text is made.
    quillon::LoadTranslations();
    quillon::IniSettingsStore settings;
    auto speech = quillon::MakeSpeechEngine();
    auto word = quillon::MakeWordProcessor();
    auto processes = quillon::MakeProcessRunner();
    quillon::Services services{dialogs, settings, *speech, *word, *processes};

    quillon::MainWindow window(services);
    dialogs.setOwner(&window);
    // The load procedure can end the program: no voices, or no word processor.
    if (!window.StartUp()) return 0;
    // Documents named on the command line (a file manager's "Open With") join the
    // list as if they had been dropped on it.
    std::vector<std::string> documents;
    for (const QString& argument : app.arguments().mid(1)) {
        documents.push_back(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()).toStdString());
    }
    if (!documents.empty()) quillon::DropOnList(window.List(), documents, &dialogs);
    window.show();
    return app.exec();
}
