// quillon-convert: converts documents to spoken MP3 from a script or a server,
// through the same driver as the window.
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/command_line.h"
#include "platform/process.h"
#include "platform/real_platform.h"
#include "platform/settings_store.h"
#include "platform/speech_engine.h"
#include "platform/word_processor.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    quillon::IniSettingsStore settings;
    auto speech = quillon::MakeSpeechEngine();
    auto word = quillon::MakeWordProcessor();
    auto processes = quillon::MakeProcessRunner();
    quillon::CommandLineServices services{settings, *speech, *word, *processes};
    return quillon::RunCommandLine(args, services, std::cout, std::cerr, ::isatty(2) != 0,
                                   &std::cin);
}
