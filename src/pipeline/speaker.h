#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

class SpeechVoice;

// One piece of a document's speech, spoken into memory, or the end of that
// document's speech.
struct SpokenPiece {
    int document = 0;
    int number = 0;       // 1-based within the document; at the end, how many there were
    int wavFd = -1;       // the piece as a WAV file in memory; the receiver closes it
    double seconds = 0;   // the speech it holds
    std::string failure;  // why the speech failed; the document's speech ends there
    bool end = false;     // the document's speech is over
};

// Speaks documents one after another on a thread of its own, so the speech of
// a run comes out in one order whatever the number of encoders. Each chunk file
// is cut into pieces at sentence ends; each piece becomes a WAV in memory. At
// most `buffered` pieces wait for their encoders at once: the speaker pauses
// until Release() says one is done with.
class Speaker {
  public:
    Speaker(std::string folder, int buffered);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Queues a document's chunk files, spoken by this voice, already set up.
    void Speak(int document, std::unique_ptr<SpeechVoice> voice, std::vector<std::string> chunks);
    // The pieces spoken since the last call, in order.
    std::vector<SpokenPiece> Take();
    // A piece handed out has left memory.
    void Release();
    // Nothing queued and nothing being spoken.
    bool Idle();
    // Readable while pieces wait to be taken.
    int WakeFd() const { return wake_; }

  private:
    struct Job {
        int document;
        std::unique_ptr<SpeechVoice> voice;
        std::vector<std::string> chunks;
    };
    void run();
    void speakDocument(Job& job);
    void hand(SpokenPiece piece);

    std::string folder_;
    int buffered_;
    int wake_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::vector<SpokenPiece> ready_;
    int held_ = 0;  // pieces handed out and not yet released
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace quillon
