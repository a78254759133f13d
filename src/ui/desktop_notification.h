#pragma once

#include <QtGlobal>
#include <string>

#include "conversion/batch_types.h"

namespace quillon {

// A batch worth a word on the desktop: one that ran more than a minute and
// ended while the window was not the active one.
inline constexpr qint64 kNotifyAfterMilliseconds = 60'000;
bool ShouldNotifyOfEnd(qint64 elapsedMilliseconds, bool windowActive);

// "12 of 15 documents were converted." (the stopped ones are not converted).
std::string ConvertedSentence(int converted, const BatchOutcome& outcome);

// Shows a desktop notification through org.freedesktop.Notifications on the
// session bus (which starts the service when it is not running), without
// waiting for it. False, and nothing else, where there is no session bus; a
// bus without the service answers with an error no one waits for.
bool NotifyDesktop(const std::string& title, const std::string& body);

}  // namespace quillon
