/*
 * Derives the title that untitled message boxes carry from the product name. Until
 * SetApplicationTitle runs, the built-in default is used.
 */
#include "core/identity.h"

namespace quillon {

namespace {
std::string& titleStorage() {
    static std::string title = "Quillon Converter";
    return title;
}
}  // namespace

std::string ApplicationTitleFor(const std::string& productName) {
    std::string title = productName;
    // At least one word is always cut. "Quillon Converter Software" (26 characters) becomes
    // "Quillon Converter" and the loop stops. A name without spaces is kept whole.
    do {
        const auto space = title.rfind(' ');
        if (space == std::string::npos) break;
        title.erase(space);
    } while (title.size() > 40);
    return title;
}

void SetApplicationTitle() {
    titleStorage() = ApplicationTitleFor(kProductName);
}

const std::string& ApplicationTitle() {
    return titleStorage();
}

}  // namespace quillon
