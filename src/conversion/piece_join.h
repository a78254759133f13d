#pragma once

#include <string>

namespace quillon {

class ProcessRunner;
class RunFolder;
class StopSignal;
class Trap;
struct DocumentWork;

// The encoded pieces that follow the last one appended go end to end onto the
// document's stream, in order, and into its timeline; their files go.
void AppendEncodedPieces(DocumentWork& d, ProcessRunner& processes, const StopSignal& stop,
                         const RunFolder& run, Trap& trap);

// Why a writer into the run's folder failed: when that folder's file system
// is full, that, whatever the program said; otherwise `failure`.
std::string FailureInRunFolder(const std::string& folder, const std::string& failure);

}  // namespace quillon
