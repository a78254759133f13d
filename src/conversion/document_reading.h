#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/input_file.h"

namespace quillon {

class RunFolder;
class StopSignal;
class Trap;
struct BatchSettings;
struct DocumentWork;
struct Services;

// What the batch reads each document with.
struct DocumentReading {
    const BatchSettings& settings;
    Services& services;
    const RunFolder& run;
    const StopSignal& stop;
    Trap& trap;
    bool automaticVoice = false;  // each document in its own language's voice
};

// Readies the batch's k-th document, at `path`, to be spoken: settles where its
// audio goes (a name not yet `claimed` in the batch) and opens that pending,
// has its text read and cuts it, and moves its chunks into a folder of its own
// in the run's folder, so the fixed text names are free for the next document
// while this one is still being spoken; there its pieces' stream and its
// timeline begin. `refusal` and `identity` are what its check found. The
// first failure is the document's reason; reports go through `with.trap`.
void PrepareDocument(DocumentWork& d, const std::string& path, int k, const std::string& refusal,
                     const std::optional<FileIdentity>& identity, std::set<std::string>& claimed,
                     const DocumentReading& with);

}  // namespace quillon
