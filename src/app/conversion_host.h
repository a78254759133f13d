#pragma once

// app/: what the window, the command line and the tests share: the
// conversion's state, starting a batch, the real platform, start-up.
// Uses every layer below the front ends.

#include <string>

#include "core/stop.h"
#include "core/window_pointer.h"
#include "settings/settings.h"

namespace quillon {

// The window state the conversion reads and writes. The main window implements
// it; the command-line front end and the tests have their own.
class ConversionHost : public WindowPointer {
  public:
    // Document list rows, 1-based. RowText throws Failure when the row is gone.
    virtual int RowCount() = 0;
    virtual std::string RowText(int position) = 0;

    virtual int VoiceIndex() = 0;  // -1: no selection
    virtual int Volume() = 0;
    virtual int Rate() = 0;

    virtual OutputPlace Place() = 0;  // into FolderText(), or beside each document
    virtual std::string FolderText() = 0;

    // The user's pronunciation list file, applied to every document's text;
    // empty for none.
    virtual std::string PronunciationListPath() { return {}; }
    // How many encoders a batch runs at once; 0 for one per core.
    virtual int Jobs() { return 0; }
    // The piece cache's limit in bytes; 0 for none.
    virtual std::uintmax_t PieceCacheBytes() { return 0; }
    // What the speech is saved as and the subtitles written beside it, by the
    // formats' words (audio/); empty for the default format and no subtitles.
    virtual std::string AudioFormatName() { return ""; }
    virtual std::string SubtitlesName() { return ""; }

    virtual int ProgressValue() = 0;
    virtual void SetProgressValue(int value) = 0;  // values above 100 show as 100
    virtual std::string ProgressText() = 0;
    virtual void SetProgressText(const std::string& text) = 0;

    virtual bool ConversionRunning() = 0;
    virtual void SetConversionRunning(bool running) = 0;

    // Told when the batch starts document i and when it is through with it:
    // outputPath is the MP3 it wrote to, empty when the document gave none.
    // DocumentFailed comes just before DocumentDone for a document that gave no
    // MP3, with the reason, as the end-of-batch message lists it.
    virtual void DocumentStarting(int /*documentNumber*/) {}
    virtual void DocumentFailed(int /*documentNumber*/, const std::string& /*documentPath*/,
                                const std::string& /*reason*/) {}
    virtual void DocumentDone(int /*documentNumber*/, const std::string& /*documentPath*/,
                              const std::string& /*outputPath*/) {}

    // Stopping a batch or a Test Speed from any front end: a "Stop Converting"
    // button, closing the window, a signal to the command-line front end.
    // RequestStop() does nothing unless ConversionRunning() is true; it only sets
    // a flag and returns, so it is safe in any handler that runs during a yield.
    // At its next poll (at most 100 ms later) the wait ends the running child
    // program's whole process group; the driver then leaves the document in
    // progress without a file (an earlier MP3 at its path stays as it was),
    // keeps the MP3s of the documents finished before, removes the run's
    // temporary folder, resets the bar and pointer and returns without "Done.".
    // Failures caused by the stop are not reported. The request is cleared when
    // the batch or Test Speed returns; StopRequested() is true from the request
    // until then.
    void RequestStop();
    bool StopRequested() const { return stop.Requested(); }

    // What stops the batch or Test Speed under way on this window.
    StopSignal stop;

    // The document the bar stands for, counted from 1.
    int CurrentFileNumber = 0;
};

}  // namespace quillon
