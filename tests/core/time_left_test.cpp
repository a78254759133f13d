// The time left as the status says it: smoothed, in steps that neither flicker
// nor change more than once every ten seconds.
#include "conversion/time_left.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "conversion/progress.h"

namespace quillon {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Said {
    double at;  // seconds into the batch
    std::string words;
};

// The words the teller says, each time they change, for a batch whose work
// done at each tenth of a second `doneAt` gives.
std::vector<Said> wordsOver(double until, const std::function<double(double)>& doneAt) {
    TimeLeftTeller teller;
    std::vector<Said> said;
    for (int tick = 0; tick <= static_cast<int>(until * 10); ++tick) {
        const double t = tick / 10.0;
        const auto left = teller.Update(milliseconds(tick * 100), doneAt(t));
        const std::string words = left ? TimeLeftWords(*left) : "";
        if (said.empty() ? !words.empty() : words != said.back().words) said.push_back({t, words});
    }
    return said;
}

TEST(TimeLeftTeller, SaysNothingAtFirstThenStepsDownAtTheBatchsSpeed) {
    // 300 s of even work.
    const auto said = wordsOver(300, [](double t) { return t / 300; });
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front().at, 10.0);  // not before ten seconds
    EXPECT_EQ(said.front().words, "about 5 minutes left");
    std::vector<std::string> words;
    for (const Said& s : said) words.push_back(s.words);
    EXPECT_EQ(words, (std::vector<std::string>{"about 5 minutes left", "about 4 minutes left",
                                               "about 3 minutes left", "about 2 minutes left",
                                               "about 1 minute left", "less than a minute left"}));
    // Each step comes a few seconds after the estimate reaches it: "about 3
    // minutes" is said once under 3½ minutes are left.
    EXPECT_NEAR(said[2].at, 300 - 210 + 3, 2);
}

TEST(TimeLeftTeller, AnEstimateThatWavesAcrossAStepChangesTheWordsAtMostOnceInTenSeconds) {
    struct Case {
        const char* what;
        std::function<double(double)> doneAt;
        size_t mostChanges;
    };
    const std::vector<Case> cases = {
        // Pieces come in bursts: done moves in steps of two seconds.
        {"bursts", [](double t) { return std::floor(t / 2) * 2 / 180; }, 4},
        // Speed waves by a fifth every second about a 2½ minute estimate.
        {"waves", [](double t) { return t / 160 * (1 + 0.2 * std::sin(t * 6.283)); }, 3},
    };
    for (const Case& c : cases) {
        const auto said = wordsOver(60, c.doneAt);
        EXPECT_LE(said.size(), c.mostChanges) << c.what;
        for (size_t k = 1; k < said.size(); ++k)
            EXPECT_GE(said[k].at - said[k - 1].at, 10.0) << c.what << " at " << said[k].at;
    }
}

TEST(TimeLeftTeller, FollowsARealChangeOfSpeedOnceItHolds) {
    // Half the work in 30 s (short documents), then a long one at a tenth of
    // the speed.
    const auto said =
        wordsOver(240, [](double t) { return t <= 30 ? t / 60 : 0.5 + (t - 30) / 600; });
    std::string all;
    for (const Said& s : said) all += std::to_string(static_cast<int>(s.at)) + " " + s.words + "; ";
    ASSERT_GE(said.size(), 2u) << all;
    EXPECT_EQ(said.front().words, "less than a minute left") << all;
    EXPECT_EQ(said.back().words, "about 2 minutes left") << all;  // 90 s are left
    for (size_t k = 1; k < said.size(); ++k) EXPECT_GE(said[k].at - said[k - 1].at, 10.0) << all;
}

}  // namespace
}  // namespace quillon
