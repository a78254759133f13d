/*
 * Feeds one document's text to the speech a piece at a time and reports how far the document has
 * come. nextPiece walks the chunk files in order, using one PieceReader at a time that is cut
 * before heading lines. It records each speakable piece in pieceWork under the next number.
 * share() reads the byte counters kept as pieces are appended.
 */
#include "conversion/document_work.h"

#include "conversion/progress.h"

namespace quillon {

double DocumentWork::share() const {
    return finished() ? 1.0 : ShareAppended(appendedBytes, textBytes);
}

bool DocumentWork::nextPiece(std::string& text) {
    // A reason ends the reading at once: read is set, and no further piece is given.
    while (reason.empty() && chunk < chunks.size()) {
        if (!reader) {
            reader = std::make_unique<PieceReader>(chunks[chunk]);
            // Each heading begins a piece, so its chapter begins where that piece's audio does.
            std::vector<int> cuts;
            for (auto at = headings.upper_bound(chunkLine); at != headings.end(); ++at)
                cuts.push_back(at->first - chunkLine);
            reader->cutBefore(std::move(cuts));
        }
        for (;;) {
            const auto title = headings.find(chunkLine + reader->lines());
            if (title != headings.end() && reader->atLineStart()) heading = title->second;
            pieceLine = chunkLine + reader->lines();
            if (!reader->next(text)) break;
            if (HasSpeakableCharacters(text)) {
                // Blanks and stops alone say nothing.
                PieceWork& piece = pieceWork[++pieces];
                piece.bytes = text.size();
                piece.timed.line = pieceLine;
                piece.timed.heading = std::move(heading);
                heading.clear();
                return true;
            }
        }
        chunkLine += reader->lines();
        reader.reset();
        ++chunk;
    }
    read = true;
    return false;
}

}  // namespace quillon
