#pragma once

#include <functional>

namespace quillon {

class RunFolder;
class StopSignal;
class Trap;
struct DocumentWork;
struct Services;

// Checks, tags and names a document's MP3 once all of it is appended, and
// settles its outcome: only a whole MP3 of the whole speech, tagged, takes the
// document's name. `tick` moves the status text's counter. False when the stop
// came first.
bool FinishDocument(DocumentWork& d, Services& services, const StopSignal& stop,
                    const RunFolder& run, Trap& trap, const std::function<void()>& tick);

}  // namespace quillon
