/*
 * Runs the test-speech action with the real speech engine and the real process runner while the
 * temporary folder pretends there is no audio device. The engine must already report no audio
 * output. The action must then show the no-audio message once and only once, and leave the host no
 * longer running.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/real_platform.h"
#include "conversion/services.h"
#include "speech/speech_engine.h"
#include "support/fake_platform.h"
#include "support/no_audio.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"
#include "ui/speech_controls.h"

namespace quillon {
namespace {

TEST(SpeechEngineAudio, TestSpeedWithTheRealEngineAndNoAudioDeviceSaysSoOnce) {
    test::TempDir dir;
    test::PretendNoAudioDevice(dir);

    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    EXPECT_FALSE(engine->AudioOutputAvailable());

    test::FakeServices fakes;
    PosixProcessRunner processes;  // the real worker plays
    Services services{fakes.dialogs, fakes.settings, *engine, fakes.word, processes};
    test::FakeHost host;
    TestSpeech(host, services);
    EXPECT_EQ(fakes.dialogs.messages(), std::vector<std::string>{texts::kNoAudioDevice});
    EXPECT_FALSE(host.running);
}

}  // namespace
}  // namespace quillon
