#include "app/conversion_host.h"

#include "base/failure.h"

namespace quillon {

void CheckRowPosition(int position, int count) {
    if (position < 1 || position > count) throw Failure(35600, "Index out of bounds");
}

}  // namespace quillon
