#pragma once

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace quillon::test {

// No sound server and a sound configuration that names no device: a real
// engine started after this has nothing to play on.
inline void PretendNoAudioDevice(const TempDir& dir) {
    const std::string config = dir.write("asound.conf", "");
    ::setenv("PULSE_SERVER", ("unix:" + dir.file("no-such-socket")).c_str(), 1);
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    ::setenv("AUDIODEV", dir.file("no-such-device").c_str(), 1);
}

}  // namespace quillon::test
