/*
 * Passes a stop request on to the window's stop signal, but only while a conversion is running.
 */
#include "app/conversion_host.h"

namespace quillon {

void ConversionHost::RequestStop() {
    if (ConversionRunning()) stop.Request();
}

}  // namespace quillon
