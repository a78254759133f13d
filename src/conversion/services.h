#pragma once

namespace quillon {

class Dialogs;
class SettingsStore;
class SpeechEngine;
class WordProcessor;
class ProcessRunner;

// The outside things the pipeline and the window work through.
struct Services {
    Dialogs& dialogs;
    SettingsStore& settings;
    SpeechEngine& speech;
    WordProcessor& word;
    ProcessRunner& processes;
};

}  // namespace quillon
