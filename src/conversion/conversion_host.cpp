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

void CheckRowPosition(int position, int count) {
    if (position < 1 || position > count) throw Failure(35600, "Index out of bounds");
}

}  // namespace quillon
