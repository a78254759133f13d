#pragma once

// conversion/: a batch from documents to audio: its scheduler, preparing and
// finishing each document, pronunciations, chunks and pieces, speech workers,
// joining pieces, each document's timeline, progress and the report.
// Uses core, system, audio, settings, speech, documents and cache.

#include <string>
#include <vector>

#include "conversion/batch_types.h"

namespace quillon {

class RunFolder;
class StopSignal;
struct Services;

// What a batch is asked to do, and what it runs with: where it tells how it
// goes, what stops it, and the folder of its temporary files.
struct BatchRequest {
    std::vector<std::string> documents;  // full paths, in list order
    BatchSettings settings;
    // Leaves out each document whose audio is there and speaks it as it is now.
    bool skipExisting = false;
    BatchProgress* progress = nullptr;  // none: nobody is told
    const StopSignal* stop = nullptr;   // none: it runs to its end
    // Its own folder for the fixed temporary names; none: it makes one (and
    // when it cannot, every document fails with the reason).
    const RunFolder* run = nullptr;
};

// Converts the documents of the request, in order, and returns one outcome per
// document. Runs on the calling thread and never waits for a window: the
// messages it shows go to `services.dialogs`, which must answer on this thread
// (nothing more is shown once it is stopped). A stop ends it after the running
// step; the documents not through are "stopped". Its children and temporary
// files live and die with the run.
BatchOutcome RunBatch(const BatchRequest& request, Services& services);

// Why a batch of the request cannot start: "No files added." for no documents,
// "Folder does not exist. ..." when the results go to a folder that is not
// there; empty when it can.
[[nodiscard]] std::string BatchRefusal(const BatchRequest& request);

}  // namespace quillon
