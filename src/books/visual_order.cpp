#include "books/visual_order.h"

#include <fribidi.h>

#include <vector>

#include "core/codepage.h"

namespace quillon {

namespace {

bool closingMark(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U':' || c == U'\u061F' || c == U'\u06D4';
}

}  // namespace

std::string WrittenOrder(const std::string& seenLine) {
    std::u32string text = DecodeUtf8(seenLine);
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    if (length == 0) return seenLine;
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(chars.size());
    fribidi_get_bidi_types(chars.data(), length, types.data());
    size_t rightToLeft = 0, leftToRight = 0;
    for (const FriBidiCharType type : types) {
        if (!FRIBIDI_IS_LETTER(type)) continue;
        ++(FRIBIDI_IS_RTL(type) ? rightToLeft : leftToRight);
    }
    if (rightToLeft == 0) return seenLine;
    std::vector<FriBidiBracketType> brackets(chars.size());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    std::vector<FriBidiLevel> levels(chars.size());
    // The line's direction: where its closing mark is seen (at the right end
    // of a left-to-right one), else that of most of its letters (its first
    // letter as seen may be a Latin word that ends a right-to-left sentence).
    FriBidiParType direction = rightToLeft >= leftToRight ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    const bool closesRight = closingMark(text.back());
    const bool closesLeft = closingMark(text.front());
    if (closesRight != closesLeft) direction = closesRight ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0)
        return seenLine;
    // Reordering is its own inverse for the lines PDFs hold: runs of one
    // direction reversed as a whole, numbers and Latin words kept as they are.
    // No mirroring and no shaping: the characters stay the ones the PDF gives.
    if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), length, 0, direction,
                             levels.data(), chars.data(), nullptr) == 0)
        return seenLine;
    return EncodeUtf8(std::u32string(chars.begin(), chars.end()));
}

}  // namespace quillon
