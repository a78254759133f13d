// MP3: each piece encoded as LAME's higher-quality mode does, the pieces
// joined end to end into the output, an ID3v2 tag in front.
#include "audio/audio_format.h"
#include "audio/frames.h"
#include "audio/id3_tags.h"
#include "audio/output_file.h"

namespace quillon {

namespace {

// The pieces go to the converter's encoder worker, which encodes them through
// libmp3lame as `lame -h` does, byte for byte, without a start of lame for each
// piece.
Invocation mp3Worker() {
    return EncoderWorkerRun({"--mp3"});
}

// Only a whole MP3 of the whole speech takes the document's name.
FinishedAudio finish(AudioToFinish& audio) {
    FinishedAudio done;
    PendingOutput& output = *audio.output;
    done.problem = CheckMp3(output.tempPath(), audio.speechSeconds, audio.pieces);
    if (done.problem) {
        done.piecesWrong = true;
        return done;
    }
    done.problem = TagMp3(output.fd(), audio.tags);
    if (done.problem) return done;
    // The tag goes in front of the audio, and a write that fails half-way
    // (a full disk) can pass unseen: the tagged file is checked again.
    Problem again = CheckMp3(output.tempPath(), audio.speechSeconds, audio.pieces);
    if (!again && !StartsWithTag(output.tempPath())) again = "no tag came";
    if (again) done.problem = output.WithFullDisk("cannot tag the MP3: " + again.why());
    return done;
}

}  // namespace

extern const AudioFormat kMp3Format;
const AudioFormat kMp3Format = {
    .name = "mp3",
    .noun = "MP3",
    .choice = QUILLON_TR_NOOP("AudioFormat", "MP3 (any player)"),
    .description = "MP3",
    .pieceExtension = "mp3",
    .encoderWorker = mp3Worker,
    .joinsIntoOutput = true,
    .walk = WalkMp3Frames,
    .slackSecondsPerPiece = kEncoderSlackSecondsPerChunk,
    .finish = finish,
    .readSourceState = ReadMp3SourceState,
};

}  // namespace quillon
