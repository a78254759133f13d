// The Festival module (see festival_module.h): built apart, with Festival's
// library in it, and loaded by the speech worker for a Festival voice.
#include "speech/festival_module.h"

#include <festival/festival.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool g_started = false;

void say(const std::string& why, char* error, size_t size) {
    if (size > 0) std::snprintf(error, size, "%s", why.c_str());
}

// Festival writes what it reports to standard output at times; the worker's
// standard output may be the speech itself, so it goes to standard error.
class QuietOutput {
  public:
    QuietOutput() : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~QuietOutput() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

  private:
    int saved_;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int quillon_festival_open(const char* name, double stretch,
                                                                 char* error, size_t errorSize) {
    if (!quillon::IsFestivalVoiceName(name)) {
        say("not a Festival voice's name", error, errorSize);
        return 1;
    }
    const QuietOutput quiet;
    if (!g_started) {
        festival_initialize(1, FESTIVAL_HEAP_SIZE);
        g_started = true;
    }
    // HTS voices take their speed from the engine's "-r" (faster above 1);
    // the others stretch each segment's duration.
    char command[512];
    std::snprintf(command, sizeof command,
                  "(begin (voice_%s) (Parameter.set 'Duration_Stretch %.6f) "
                  "(if (and (boundp 'hts_engine_params) hts_engine_params) "
                  "(set! hts_engine_params (append hts_engine_params "
                  "(list (list \"-r\" %.6f))))) t)",
                  name, stretch, 1.0 / stretch);
    if (!festival_eval_command(command)) {
        say(std::string("the Festival voice ") + name + " could not be loaded", error, errorSize);
        return 1;
    }
    return 0;
}

__attribute__((visibility("default"))) int quillon_festival_speak(const char* text, short** samples,
                                                                  int* count, int* rate,
                                                                  char* error, size_t errorSize) {
    const QuietOutput quiet;
    EST_Wave wave;
    if (!g_started || !festival_text_to_wave(text, wave)) {
        say("the Festival voice could not speak", error, errorSize);
        return 1;
    }
    const int n = wave.num_samples();
    *samples = static_cast<short*>(std::malloc(sizeof(short) * static_cast<size_t>(n > 0 ? n : 1)));
    if (*samples == nullptr) {
        say("not enough memory for the speech", error, errorSize);
        return 1;
    }
    for (int k = 0; k < n; ++k) (*samples)[k] = wave.a_no_check(k, 0);
    *count = n;
    *rate = wave.sample_rate();
    return 0;
}

__attribute__((visibility("default"))) void quillon_festival_free(short* samples) {
    std::free(samples);
}

}  // extern "C"
