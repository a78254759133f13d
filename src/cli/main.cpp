// quillon-convert: converts documents to spoken MP3 from a script or a server,
// through the same driver as the window.
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <iostream>

#include "app/real_platform.h"
#include "app/translations.h"
#include "cli/command_line.h"
#include "core/stop.h"
#include "documents/word_processor.h"
#include "settings/settings_store.h"
#include "speech/speech_engine.h"
#include "system/posix_process.h"
#include "system/process.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;
// The batch's stop: a signal handler can reach nothing else.
quillon::StopSignal g_stop;

// Ends the running child's group and the batch at its next check; the partial
// MP3 and the run's folder are removed on the way out.
void onSignal(int signal) {
    g_signal = signal;
    g_stop.Request();
}

}  // namespace

int main(int argc, char** argv) {
    quillon::ResetInheritedProcessState();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);

    QCoreApplication app(argc, argv);
    quillon::LoadTranslations();
    std::vector<std::string> args(argv + 1, argv + argc);
    quillon::IniSettingsStore settings;
    auto speech = quillon::MakeSpeechEngine();
    auto word = quillon::MakeWordProcessor();
    auto processes = quillon::MakeProcessRunner();
    quillon::CommandLineServices services{settings, *speech, *word, *processes, &g_stop};
    const int code =
        quillon::RunCommandLine(args, services, std::cout, std::cerr, ::isatty(2) != 0, &std::cin);
    return g_signal != 0 ? 128 + g_signal : code;
}
