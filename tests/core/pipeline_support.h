#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/failure.h"
#include "pipeline/conversion_host.h"
#include "pipeline/services.h"
#include "platform/environment.h"
#include "platform/espeak_engine.h"
#include "platform/libreoffice_word.h"
#include "platform/posix_process.h"
#include "platform/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

namespace quillon::test {

// The window's state as a plain record.
class RecordingHost : public ConversionHost {
  public:
    int RowCount() override { return static_cast<int>(rows.size()); }
    std::string RowText(int position) override {
        if (position < 1 || position > RowCount()) throw Failure(35600, "Index out of bounds");
        return rows[static_cast<size_t>(position - 1)];
    }
    int VoiceIndex() override { return voice; }
    int Volume() override { return volume; }
    int Rate() override { return rate; }
    bool Option1() override { return option1; }
    bool Option2() override { return option2; }
    std::string FolderText() override { return folder; }
    int ProgressValue() override { return value; }
    void SetProgressValue(int v) override {
        value = v > 100 ? 100 : v;
        values.push_back(value);
    }
    std::string ProgressText() override { return text; }
    void SetProgressText(const std::string& t) override {
        text = t;
        texts.push_back(t);
    }
    int MousePointer() override { return pointerValue; }
    void SetMousePointer(int v) override { pointerValue = v; }
    bool ConversionRunning() override { return running; }
    void SetConversionRunning(bool r) override { running = r; }
    void DocumentDone(int, const std::string&, const std::string& output) override {
        outputs.push_back(output);
    }

    std::vector<std::string> rows;
    int voice = 0;
    int volume = 100;
    int rate = 0;
    bool option1 = false;
    bool option2 = true;
    std::string folder;
    int value = 0;
    std::vector<int> values;
    std::string text = "Progress Bar";
    std::vector<std::string> texts;
    int pointerValue = 0;
    bool running = false;
    std::vector<std::string> outputs;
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

  private:
    bool hadTemp_ = false;
    std::string oldTemp_;
};

}  // namespace quillon::test
