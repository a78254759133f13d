#pragma once

#include <string>

namespace quillon {

class Dialogs;

// Lines per chunk (a chunk holds one fewer) and the size limit in KB, by rate.
int ChunkLineLimit(int rate);
int ChunkSizeLimitKB(int rate);

// The filter for speech, on UTF-8 text: keeps letters and digits of every script
// (with the combining marks that belong to them), the space, . , ? ! ; an
// apostrophe (' or U+2019) between two letters, and the signs the speech
// engines say in the voice's language (% $ € £ ¥ ¢ & + = ° § − × ÷ ± ‰; a
// hyphen before a number as a minus). The sentence and clause marks of other
// scripts (。！？、，；： ، ؛ ؟ । ...) become . ! ? , ; (with a space after
// those of scripts written without spaces), a colon after a word a comma; a
// soft hyphen is dropped; every other character becomes one space.
std::string CleanText(const std::string& text);

// Cuts the extracted text into "<path without extension>NNN.txt" chunk files
// whose size follows the rate, applying the pronunciation list (none when
// empty), then the spoken forms of `language` (the voice's; "" for none), and
// cleaning every line for speech; deletes the input and returns the number of
// the last chunk file. Its failures are reported on `dialogs`.
int CutIntoChunks(const std::string& path, int rate, const std::string& pronunciationList,
                  const std::string& language, Dialogs& dialogs);

}  // namespace quillon
