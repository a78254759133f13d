#include <gtest/gtest.h>

#include <cstdlib>

#include "app/services.h"
#include "platform/real_platform.h"
#include "platform/speech_engine.h"
#include "speech/speech_controls.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

// No sound server and a sound configuration that names no device: the real
// engine has nothing to play on.
TEST(SpeechEngineAudio, TestSpeedWithTheRealEngineAndNoAudioDeviceSaysSoOnce) {
    test::TempDir dir;
    const std::string config = dir.write("asound.conf", "");
    ::setenv("PULSE_SERVER", ("unix:" + dir.file("no-such-socket")).c_str(), 1);
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    ::setenv("AUDIODEV", dir.file("no-such-device").c_str(), 1);

    std::unique_ptr<SpeechEngine> engine = MakeSpeechEngine();
    EXPECT_FALSE(engine->AudioOutputAvailable());

    test::FakeServices fakes;
    Services services{fakes.dialogs, fakes.settings, *engine, fakes.word, fakes.processes};
    test::FakeHost host;
    PushButton14_Click(host, services);
    EXPECT_EQ(fakes.dialogs.messages(), std::vector<std::string>{texts::kNoAudioDevice});
    EXPECT_FALSE(host.running);
}

}  // namespace
}  // namespace quillon
