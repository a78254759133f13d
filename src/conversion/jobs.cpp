#include "conversion/jobs.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

namespace quillon {

int JobsAllowed() {
    // Each job holds a speech worker's WAV in memory and its exit notifier, an
    // encoder's exit notifier, and a spoken piece waiting for the encoder; a
    // start opens a few files for a moment, and the program itself (libraries,
    // the run, the MP3s) keeps some.
    constexpr long kFilesPerJob = 5;
    constexpr long kFilesKept = 96;
    struct rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMaxJobs;
    const long spare = static_cast<long>(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - kFilesKept;
    return static_cast<int>(std::clamp(spare / kFilesPerJob, 1L, static_cast<long>(kMaxJobs)));
}

int DefaultJobs() {
    return std::min(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())),
                    JobsAllowed());
}

}  // namespace quillon
