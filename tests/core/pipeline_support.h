#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conversion_state.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/failure.h"
#include "core/stop.h"
#include "documents/libreoffice_word.h"
#include "documents/word_processor.h"
#include "settings/settings_store.h"
#include "speech/espeak_engine.h"
#include "speech/speech_worker.h"
#include "support/fake_platform.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"
#include "system/temp_folders.h"

namespace quillon::test {

// True for a start of the word processor, in its sandbox or not.
inline bool IsWordStart(const Invocation& invocation) {
    if (invocation.program == "soffice") return true;
    const auto& args = invocation.args;
    const auto program = std::find(args.begin(), args.end(), "--");
    return program != args.end() && program + 1 != args.end() &&
           std::filesystem::path(program[1]).filename() == "soffice";
}

// The window's state as a plain record that remembers what the bar showed.
class RecordingHost : public ConversionState {
  public:
    // Results go into `outFolder` for the one document `doc`.
    void ConvertInto(const std::string& doc, const std::string& outFolder) {
        rows = {doc};
        place = OutputPlace::IntoFolder;
        folder = outFolder;
    }
    void SetProgressValue(int v) override {
        ConversionState::SetProgressValue(v);
        values.push_back(value);
    }
    void SetProgressText(const std::string& t) override {
        ConversionState::SetProgressText(t);
        texts.push_back(t);
    }
    void DocumentDone(int, const std::string&, const std::string& output) override {
        outputs.push_back(output);
    }

    std::vector<int> values;
    std::vector<std::string> texts;
    std::vector<std::string> outputs;
};

// A word processor that reads each document as the plain text it is.
class PlainTextWord : public WordProcessor {
  public:
    std::unique_ptr<WordApplication> CreateApplication() override {
        struct Doc : WordDocument {
            explicit Doc(std::string p) : path(std::move(p)) {}
            void SaveAs(const std::string& out, int) override {
                std::ofstream(out, std::ios::binary) << test::ReadBytes(path);
            }
            void Close() override {}
            std::string path;
        };
        struct App : WordApplication {
            std::unique_ptr<WordDocument> Open(const std::string& path, const WordRun&) override {
                return std::make_unique<Doc>(path);
            }
            void Quit() override {}
        };
        return std::make_unique<App>();
    }
    // Nothing to start and nothing to report: every text is as good as readied.
    bool ReadiedAhead(const std::string&) override { return true; }
};

// A speech worker of the test's own in place of the real one while it lives: a
// bash script in the test's folder, with $REAL naming the real worker.
class ScriptedWorker {
  public:
    ScriptedWorker(const TempDir& dir, const std::string& body)
        : real_(SpeechWorkerProgram()), path_(dir.file("scripted-speak")) {
        std::ofstream(path_) << "#!/bin/bash\nREAL='" << real_ << "'\n" << body << "\n";
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
        old_ = SetSpeechWorkerForTesting(path_);
    }
    ~ScriptedWorker() { SetSpeechWorkerForTesting(old_); }
    ScriptedWorker(const ScriptedWorker&) = delete;
    ScriptedWorker& operator=(const ScriptedWorker&) = delete;

  private:
    std::string real_;
    std::string path_;
    std::string old_;
};

// The real engines behind scripted dialogs, with TEMP inside the test's folder.
struct RealServices {
    explicit RealServices(const TempDir& dir) {
        const char* old = std::getenv("TEMP");
        hadTemp_ = old != nullptr;
        if (hadTemp_) oldTemp_ = old;
        ::setenv("TEMP", dir.str().c_str(), 1);
    }
    ~RealServices() {
        run_.reset();
        if (hadTemp_) {
            ::setenv("TEMP", oldTemp_.c_str(), 1);
        } else {
            ::unsetenv("TEMP");
        }
    }
    RealServices(const RealServices&) = delete;
    RealServices& operator=(const RealServices&) = delete;
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    EspeakEngine speech;
    PosixProcessRunner processes;
    LibreOfficeWordProcessor word{processes};
    Services services{dialogs, settings, speech, word, processes};
    StopSignal stop;

    // A run of the test's own, made on first use inside the test's TEMP.
    const RunFolder& run() {
        if (!run_) run_.emplace();
        return *run_;
    }
    WordRun wordRun() { return {run(), stop}; }

  private:
    std::optional<RunFolder> run_;
    bool hadTemp_ = false;
    std::string oldTemp_;
};

}  // namespace quillon::test
