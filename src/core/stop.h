#pragma once

namespace quillon {

// A stop asked for by the user or by a signal. Every wait for a child program
// checks it, ends the child's process group and returns; the conversion checks
// it between its steps. RequestStop() is safe inside a signal handler.
void RequestStop();
bool StopRequested();
void ClearStop();

}  // namespace quillon
