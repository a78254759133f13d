/*
 * Refuses no document: the reason returned is empty for every path.
 */
#include "pipeline/input_check.h"

namespace quillon {

std::string CheckDocumentContent(const std::string&) {
    return "";
}

}  // namespace quillon
