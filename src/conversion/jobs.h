#pragma once

// How many speech workers and encoders a batch runs at once.
namespace quillon {

// The most at once that the limit of open files leaves room for, from 1 to kMaxJobs.
inline constexpr int kMaxJobs = 1024;
int JobsAllowed();

// Unless told: one per core, within JobsAllowed().
int DefaultJobs();

}  // namespace quillon
