/*
 * Finds Piper voices as .onnx models with a JSON config beside them in an ordered list of folders,
 * and speaks text by running the `piper` program as a child with the text on standard input.
 * PiperEngine lists the voices through FoundVoicesEngine, which keeps the result of findVoices
 * until RereadVoices, and CreateVoice hands a copy of that list to a PiperVoice. PiperVoice reads
 * the option spellings from the program's --help, splits the text into sentences and runs the
 * program once in a temporary folder. It then reads the WAVs back into SentenceVoice's take, with
 * a mark for each sentence when JSON input is available.
 */
#include "speech/piper_engine.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/failure.h"
#include "core/text.h"
#include "speech/child_program.h"
#include "speech/flite_engine.h"
#include "speech/sentence_voice.h"
#include "speech/wav_file.h"
#include "system/programs.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyPrefix = "piper:";
// A piece's speech takes the program far less; only a program that hangs
// meets this.
constexpr int kPiperSeconds = 600;

// The folder SetPiperVoicesFolder names; PiperVoiceFolders lists it first unless the environment
// variable replaces the whole list, and empty means none.
std::string g_userFolder;

// An unset variable and an empty one both come back as "", so callers treat them alike.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// A file that cannot be opened reads as empty text, which the JSON parser rejects, so readConfig
// returns false instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a voice's config says of it; false when it is no config of Piper's.
bool readConfig(PiperVoiceFiles& voice) {
    // at() throws when "audio" or "sample_rate" is missing and get<int>() throws on a non-number;
    // both land in the catch, and the model is left out.
    try {
        const nlohmann::json config = nlohmann::json::parse(readFile(voice.config));
        voice.sampleRate = config.at("audio").at("sample_rate").get<int>();
        if (voice.sampleRate <= 0) return false;
        // The language object is optional: without it the code and language are "" and
        // languageName falls back to the code. Example: code "en_US", name_english "English",
        // region "US" give language "en-US" and languageName "English (US)".
        const nlohmann::json language = config.value("language", nlohmann::json::object());
        std::string code = language.value("code", "");
        std::replace(code.begin(), code.end(), '_', '-');
        voice.language = code;
        const std::string region = language.value("region", "");
        const std::string name = language.value("name_english", code);
        voice.languageName = region.empty() ? name : name + " (" + region + ")";
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Holds its own copy of the voice list, so selecting by index or key needs no engine; voice_
// starts empty, which speakSentences rejects as having no model file.
class PiperVoice : public SentenceVoice {
  public:
    explicit PiperVoice(std::vector<PiperVoiceFiles> voices) : voices_(std::move(voices)) {}

    void SelectVoice(int index) override {
        if (index < 0 || index >= static_cast<int>(voices_.size()))
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        voice_ = voices_[static_cast<size_t>(index)];
    }
    // The name is compared after the prefix; a key of another engine or an unknown name returns
    // false and keeps the current selection.
    bool SelectVoiceByKey(const std::string& key) override {
        if (key.rfind(kKeyPrefix, 0) != 0) return false;
        const std::string name = key.substr(std::string(kKeyPrefix).size());
        for (const PiperVoiceFiles& voice : voices_) {
            if (voice.name == name) {
                voice_ = voice;
                return true;
            }
        }
        return false;
    }

  protected:
    Utterance synthesize(const std::string&) override { return {}; }

    // One run of the program for the whole text. Where marks are wanted and the
    // program takes JSON lines, each sentence is a line with a WAV of its own,
    // so each sentence's speech begins where its mark says; otherwise the
    // sentences are lines of one text and one WAV.
    void speakSentences(const std::string& text) override {
        const std::string program = PiperProgram();
        if (program.empty())
            throw Failure(errors::kCannotCreateObject, "the Piper program is not installed");
        const std::string who = "the Piper voice " + voice_.name;
        if (voice_.model.empty() || !fs::is_regular_file(voice_.model))
            throw Failure(errors::kFileNotFound, who + " has no model file");
        // The option spellings differ between builds of the program, so they are read from its
        // --help each time a text is spoken; without an output-file option no WAV could be read
        // back.
        const PiperOptions options = PiperOptionsFromHelp(help(program));
        if (options.outputFile.empty())
            throw Failure(errors::kInvalidArgument, "the Piper program takes no output file");
        // The destructor of scratch removes the folder and every WAV in it on each way out of this
        // method, the throws below included.
        Folder scratch;
        std::vector<std::string> args = {"--model", voice_.model};
        // When the program has no length option, the rate is left out and the voice keeps its own
        // pace.
        if (!options.lengthScale.empty()) {
            args.push_back(options.lengthScale);
            args.push_back(std::to_string(FliteDurationStretch(rate())));
        }
        struct Sentence {
            size_t first;
            std::string wav;
        };
        std::vector<Sentence> sentences;
        std::string input;
        // Per-sentence WAVs are asked for only when a caller collects marks and the program reads
        // JSON lines; otherwise one WAV holds all the speech and no marks are recorded.
        const bool oneEach = marks_ != nullptr && !options.jsonInput.empty();
        // The split matches SentenceVoice::speakSentences. Example: "Hi. Yes." gives the piece
        // "Hi." with first 0 and " Yes." with first 4, spoken as "Yes."; a piece of blanks only
        // has first at or past end and is skipped.
        for (size_t at = 0; at < text.size();) {
            const size_t end = at + SentenceLength(std::string_view(text).substr(at));
            const size_t first = text.find_first_not_of(" \n\r\t", at);
            if (first < end) {
                std::string sentence = text.substr(first, end - first);
                // Each input line is one utterance to the program, so a newline inside a sentence
                // or ending it becomes a space.
                std::replace(sentence.begin(), sentence.end(), '\n', ' ');
                // Files are numbered from 1 in sentence order, so the third sentence writes
                // "3.wav".
                const std::string wav =
                    scratch.path + "/" + std::to_string(sentences.size() + 1) + ".wav";
                // dump() without indentation escapes quotes and control characters, so each JSON
                // object stays on one line.
                input += oneEach ? nlohmann::json{{"text", sentence}, {"output_file", wav}}.dump()
                                 : sentence;
                input += "\n";
                sentences.push_back({first, wav});
            }
            at = end;
        }
        // A text of blanks only runs no program and adds no speech.
        if (sentences.empty()) return;
        if (oneEach) {
            args.push_back(options.jsonInput);
        } else {
            args.push_back(options.outputFile);
            args.push_back(scratch.path + "/all.wav");
        }
        const ChildEnd end = RunChildProgram(program, args, input, false, kPiperSeconds);
        // A non-empty description from DescribeChildEnd means the run failed, and it becomes the
        // thrown message.
        if (const std::string failed = DescribeChildEnd(who, end, kPiperSeconds); !failed.empty())
            throw Failure(errors::kInvalidArgument, failed);
        // With one WAV the whole text is taken as a single utterance, with no beginSentence or
        // endSentence around it.
        if (!oneEach) {
            take(readSpeech(scratch.path + "/all.wav", who));
            return;
        }
        // Each WAV is taken between beginSentence and endSentence, so each mark ties the
        // sentence's first character to where its first sound falls in the output.
        for (const Sentence& sentence : sentences) {
            beginSentence(sentence.first);
            take(readSpeech(sentence.wav, who));
            endSentence();
        }
    }

  private:
    // A private folder for the program's WAVs, in the worker's own temporary
    // folder, gone with them.
    struct Folder {
        Folder() {
            // TMPDIR is used only when it is an absolute path; mkdtemp replaces the six X's in
            // place, which is why the pattern's buffer is passed and then kept as the path.
            std::string base = environmentValue("TMPDIR");
            if (base.empty() || base[0] != '/') base = "/tmp";
            std::string pattern = base + "/quillon-piper-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr)
                throw Failure(errors::kPathNotFound, "no folder for the Piper voice's speech");
            path = pattern;
        }
        ~Folder() {
            // Errors go into ec, so a failed removal never throws from the destructor.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
        // Copies would remove the same folder twice, so copying is deleted.
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        std::string path;
    };

    static std::string help(const std::string& program) {
        // The help text is the output and the error line joined, so a spelling found in either
        // counts.
        const ChildEnd end = RunChildProgram(program, {"--help"}, "", true, 60);
        return end.output + "\n" + end.errorLine;
    }

    Utterance readSpeech(const std::string& path, const std::string& who) const {
        Utterance speech;
        struct stat st {};
        // lstat instead of stat refuses a symbolic link like any other non-regular file; ParseWav
        // must also accept the data, or the voice counts as giving no speech.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            !ParseWav(readFile(path), speech.samples, speech.rate))
            throw Failure(errors::kInvalidArgument,
                          who + " gave no speech in a WAV of 16-bit mono");
        return speech;
    }

    std::vector<PiperVoiceFiles> voices_;
    PiperVoiceFiles voice_;
};

}  // namespace

// Takes effect at the next PiperVoiceFolders call; an engine's listed voices change only after
// RereadVoices.
void SetPiperVoicesFolder(const std::string& folder) {
    g_userFolder = folder;
}

std::vector<std::string> PiperVoiceFolders() {
    const std::string given = environmentValue(kPiperVoicesVariable);
    std::vector<std::string> folders;
    // A non-empty variable replaces the whole list, the user's folder and the defaults included;
    // empty pieces between colons are skipped.
    if (!given.empty()) {
        for (const std::string& folder : SplitAt(given, ':'))
            if (!folder.empty()) folders.push_back(folder);
        return folders;
    }
    if (!g_userFolder.empty()) folders.push_back(g_userFolder);
    const std::string data = environmentValue("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME or HOME is ignored, so the search never depends on the current
    // directory.
    if (!data.empty() && data[0] == '/') folders.push_back(data + "/piper/voices");
    const std::string home = environmentValue("HOME");
    if (!home.empty() && home[0] == '/') folders.push_back(home + "/.local/share/piper/voices");
    folders.push_back("/usr/share/piper/voices");
    return folders;
}

std::vector<PiperVoiceFiles> PiperVoicesIn(const std::vector<std::string>& folders) {
    std::vector<PiperVoiceFiles> found;
    // Folders are searched in order and the first model of a name wins; a folder that cannot be
    // listed sets ec and yields no entries.
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& file : fs::directory_iterator(folder, ec)) {
            const std::string path = file.path().string();
            // Only regular .onnx files count; "en_US-lessac-medium.onnx" gives the name
            // "en_US-lessac-medium" and the config "en_US-lessac-medium.onnx.json" beside it.
            if (file.path().extension() != ".onnx" || !file.is_regular_file(ec)) continue;
            PiperVoiceFiles voice;
            voice.name = file.path().stem().string();
            voice.model = path;
            voice.config = path + ".json";
            // The name check comes before readConfig, so a later duplicate is never parsed; when
            // the first model's config fails, a same-named model in a later folder can still be
            // taken.
            const bool known = std::any_of(found.begin(), found.end(),
                                           [&](const auto& v) { return v.name == voice.name; });
            if (!known && readConfig(voice)) found.push_back(std::move(voice));
        }
    }
    // Sorting by name makes voice indexes independent of folder order and of directory listing
    // order.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return found;
}

std::string PiperProgram() {
    return FindProgram("piper");
}

std::string PiperVersion() {
    const std::string program = PiperProgram();
    // "none" without a program; otherwise its path, size and time, so a binary replaced at the
    // same path reads as another version.
    return program.empty() ? "none" : program + " " + fileIdentity(program);
}

PiperOptions PiperOptionsFromHelp(const std::string& help) {
    PiperOptions options;
    // Returns the first spelling that occurs as a whole option, or "" when none does.
    auto spelled = [&](std::initializer_list<const char*> spellings) -> std::string {
        for (const char* spelling : spellings) {
            // Only the first occurrence of each spelling is tested; "--output-file-format" there
            // does not count as "--output-file", because a letter, digit, '_' or '-' follows it.
            const size_t at = help.find(spelling);
            const size_t after = at + std::char_traits<char>::length(spelling);
            // The whole option, not the start of a longer one.
            if (at != std::string::npos &&
                (after == help.size() || !(std::isalnum(static_cast<unsigned char>(help[after])) ||
                                           help[after] == '_' || help[after] == '-')))
                return spelling;
        }
        return "";
    };
    // The underscore spelling is tried first for the output and length options, the hyphen
    // spelling first for JSON input.
    options.outputFile = spelled({"--output_file", "--output-file"});
    options.lengthScale = spelled({"--length_scale", "--length-scale"});
    options.jsonInput = spelled({"--json-input", "--json_input"});
    return options;
}

PiperEngine::PiperEngine() : FoundVoicesEngine(kKeyPrefix) {}

std::vector<PiperVoiceFiles> PiperEngine::findVoices() {
    // Without the program no voices are listed, even when model files exist.
    return PiperProgram().empty() ? std::vector<PiperVoiceFiles>{}
                                  : PiperVoicesIn(PiperVoiceFolders());
}

std::string PiperEngine::VoiceDescription(int index) {
    const PiperVoiceFiles& voice = at(index);
    return voice.languageName + " " + voice.name + " \u2014 Piper";
}

int PiperEngine::VoiceNaturalness(int index) {
    // Called only to throw for an index out of range; every Piper voice rates 5.
    at(index);
    return 5;
}

// A case-insensitive exact tag wins at once, otherwise the first voice with the same main subtag.
// Example: with voices en-US then en-GB, "en-GB" gives 1, "en-AU" gives 0, and "de-DE" gives -1.
int PiperEngine::VoiceForLanguage(const std::string& languageTag) {
    const std::string wanted = LowerAscii(languageTag);
    const std::string main = wanted.substr(0, wanted.find('-'));
    int best = -1;
    for (int k = 0; k < VoiceCount(); ++k) {
        const std::string own = LowerAscii(voices()[static_cast<size_t>(k)].language);
        if (own == wanted) return k;
        if (best < 0 && own.substr(0, own.find('-')) == main) best = k;
    }
    return best;
}

// Empty for a key of another engine or a voice no longer listed; otherwise both files' paths,
// sizes and times, so replacing either file changes the identity.
std::string PiperEngine::VoiceFilesIdentity(const std::string& key) {
    const PiperVoiceFiles* voice = withKey(key);
    if (voice == nullptr) return "";
    return voice->model + " " + fileIdentity(voice->model) + "; " + voice->config + " " +
           fileIdentity(voice->config);
}

std::unique_ptr<SpeechVoice> PiperEngine::CreateVoice() {
    // The voice gets a copy of the list as it stands now; a later RereadVoices does not change the
    // voices it holds.
    return std::make_unique<PiperVoice>(voices());
}

}  // namespace quillon
