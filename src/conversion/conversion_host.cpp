/*
 * Forwards stop requests and stop checks to the process-wide stop functions, asking for a stop
 * only while a conversion runs.
 */
#include "conversion/conversion_host.h"

#include "core/failure.h"
#include "system/process.h"

namespace quillon {

void ConversionHost::RequestStop() {
    if (ConversionRunning()) quillon::RequestStop();
}

bool ConversionHost::StopRequested() const {
    return quillon::StopRequested();
}

}  // namespace quillon
