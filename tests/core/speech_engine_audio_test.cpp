#include <gtest/gtest.h>

#include <cstdlib>

#include "app/services.h"
#include "platform/posix_process.h"
#include "platform/real_platform.h"
#include "platform/speech_engine.h"
#include "speech/speech_controls.h"
#include "support/fake_platform.h"
#include "support/no_audio.h"
#include "support/temp_dir.h"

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
    PushButton14_Click(host, services);
    EXPECT_EQ(fakes.dialogs.messages(), std::vector<std::string>{texts::kNoAudioDevice});
    EXPECT_FALSE(host.running);
}

}  // namespace
}  // namespace quillon
