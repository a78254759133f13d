/*
 * Finds the Festival voices installed under a voices folder and speaks them through a Festival
 * module loaded into the process on first use. FestivalVoicesIn scans the folder, reading each
 * voice's Scheme file for its language, dialect and synthesis method; FestivalEngine's
 * description, naturalness, language choice and file identity all read the resulting list.
 * CreateVoice hands a copy of that list to a FestivalVoice, which keeps only the chosen voice
 * name. Its first synthesize opens that name in the module with the stretch for the current rate,
 * and later sentences reuse the opened voice. Each sentence is converted to ISO-8859-1 before it
 * reaches the module.
 */
#include "speech/festival_engine.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>

#include "core/codepage.h"
#include "core/failure.h"
#include "core/text.h"
#include "speech/espeak_engine.h"
#include "speech/festival_module.h"
#include "speech/flite_engine.h"
#include "speech/sentence_voice.h"
#include "system/programs.h"

#ifndef QUILLON_FESTIVAL_VERSION
// Used when the build does not pass in the Festival version.
#define QUILLON_FESTIVAL_VERSION "unknown"
#endif

namespace quillon {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVoicesFolder = "/usr/share/festival/voices";
// Every key is this prefix followed by the voice name; the constructor hands it to
// FoundVoicesEngine, and SelectVoiceByKey strips it off again.
constexpr const char* kKeyPrefix = "festival:";

// "english" with "american" as a tag: Festival names languages and dialects
// in words.
std::string languageTag(const std::string& language, const std::string& dialect) {
    // Each word appears once, so at most one entry matches; an unlisted language gives "" whatever
    // the dialect.
    static const std::pair<const char*, const char*> kLanguages[] = {
        {"english", "en"},  {"american", "en"}, {"british", "en"}, {"spanish", "es"},
        {"catalan", "ca"},  {"czech", "cs"},    {"russian", "ru"}, {"finnish", "fi"},
        {"italian", "it"},  {"hindi", "hi"},    {"marathi", "mr"}, {"telugu", "te"},
        {"welsh", "cy"},    {"german", "de"},   {"french", "fr"},  {"polish", "pl"},
        {"japanese", "ja"}, {"korean", "ko"}};
    std::string tag;
    for (const auto& [word, code] : kLanguages) {
        if (language == word) tag = code;
    }
    if (tag.empty()) return "";
    // Traced: ("english", "american") gives "en-US", ("english", "scottish") gives "en-GB",
    // ("american", "") gives "en-US", and ("spanish", "american") stays "es", because only an
    // English tag takes a region.
    if (tag == "en" && (dialect == "american" || language == "american")) return "en-US";
    if (tag == "en" && (dialect == "british" || dialect == "scottish" || language == "british"))
        return "en-GB";
    return tag;
}

// What a voice's own proclaim_voice says: "(language english)".
std::string feature(const std::string& scheme, const std::string& name) {
    // Only the first "(NAME WORD)" form counts, and WORD takes letters and "_" only, so "(dialect
    // American)" gives "american" while a quoted value such as "(language \"english\")" finds
    // nothing and gives "".
    const std::regex pattern("\\(" + name + "\\s+([A-Za-z_]+)\\)");
    std::smatch found;
    return std::regex_search(scheme, found, pattern) ? LowerAscii(found[1].str()) : "";
}

// "English (US)": how the voice list shows a language.
std::string languageName(const std::string& tag) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"en-US", "English (US)"}, {"en-GB", "English (GB)"}, {"en", "English"}, {"es", "Spanish"},
        {"ca", "Catalan"},         {"cs", "Czech"},           {"ru", "Russian"}, {"fi", "Finnish"},
        {"it", "Italian"},         {"hi", "Hindi"},           {"mr", "Marathi"}, {"te", "Telugu"},
        {"cy", "Welsh"},           {"de", "German"},          {"fr", "French"},  {"pl", "Polish"},
        {"ja", "Japanese"},        {"ko", "Korean"}};
    for (const auto& [code, name] : kNames) {
        if (tag == code) return name;
    }
    // A tag not in the table is shown as the tag itself, such as "pt".
    return tag.empty() ? "Unknown language" : tag;
}

std::string fileIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// The module, loaded once for the life of the worker: from beside the program
// that speaks (a build tree) or its own installed folder, never from PATH or
// a temporary folder.
struct Module {
    // All three stay null when the library cannot be found or opened or a symbol is absent;
    // synthesize refuses to speak unless all three are set.
    QuillonFestivalOpen open = nullptr;
    QuillonFestivalSpeak speak = nullptr;
    QuillonFestivalFree free = nullptr;
};

// call_once runs the load on the first call only, so a failed load is not retried and the library
// handle is never closed.
const Module& module() {
    static Module loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = PackageFile(kFestivalModuleName);
        // Its own symbols before those of the engines already loaded: a name
        // they share crashed Festival.
        void* library =
            path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        // An empty path also ends here, since no dlopen is tried.
        if (library == nullptr) return;
        loaded.open = reinterpret_cast<QuillonFestivalOpen>(::dlsym(library, kFestivalOpenName));
        loaded.speak = reinterpret_cast<QuillonFestivalSpeak>(::dlsym(library, kFestivalSpeakName));
        loaded.free = reinterpret_cast<QuillonFestivalFree>(::dlsym(library, kFestivalFreeName));
    });
    return loaded;
}

// Festival reads ISO-8859-1: each character of that set as its byte, the signs
// it would pass over as words (as Flite's), and others as a space.
std::string latin1(const std::string& utf8) {
    std::string out;
    Utf8Decoder decoder;
    // After decoding, code points up to U+00FF become the byte of the same value and any other
    // code point becomes a space: "€5" first becomes " euros 5", while "ł" (U+0142) becomes " ".
    auto put = [&](char32_t c) { out += c <= 0xFF ? static_cast<char>(c) : ' '; };
    for (const char c : FliteWordsForSigns(utf8)) decoder.put(static_cast<unsigned char>(c), put);
    decoder.finish(put);
    return out;
}

class FestivalVoice : public SentenceVoice {
  public:
    // The voice list is copied at creation, so a later rescan by the engine does not change an
    // existing voice's indexes.
    explicit FestivalVoice(std::vector<FestivalVoiceFiles> voices) : voices_(std::move(voices)) {}

    void SelectVoice(int index) override {
        if (index < 0 || index >= static_cast<int>(voices_.size()))
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        name_ = voices_[static_cast<size_t>(index)].name;
    }
    bool SelectVoiceByKey(const std::string& key) override {
        // rfind at position 0 tests only whether the key starts with the prefix.
        if (key.rfind(kKeyPrefix, 0) != 0) return false;
        const std::string name = key.substr(std::string(kKeyPrefix).size());
        // The name is inserted as-is into the module's Scheme command, so only letters, digits and
        // "_" are accepted.
        if (!IsFestivalVoiceName(name.c_str())) return false;
        name_ = name;  // the module says whether Festival has it
        return true;
    }

  protected:
    std::string prepared(const std::string& sentence) override { return latin1(sentence); }

    Utterance synthesize(const std::string& text) override {
        const Module& festival = module();
        if (festival.open == nullptr || festival.speak == nullptr || festival.free == nullptr)
            throw Failure(
                errors::kCannotCreateObject,
                std::string("the Festival module (") + kFestivalModuleName + ") cannot be loaded");
        // Zeroed so a failure that writes no reason still gives an empty, terminated message.
        char error[256] = {};
        // The module is opened once per voice object, with the name and the stretch in effect for
        // the first sentence; later sentences only speak.
        if (!opened_) {
            if (festival.open(name_.c_str(), FliteDurationStretch(rate()), error, sizeof error) !=
                0)
                throw Failure(errors::kInvalidArgument, error);
            opened_ = true;
        }
        short* samples = nullptr;
        int count = 0;
        int sampleRate = 0;
        if (festival.speak(text.c_str(), &samples, &count, &sampleRate, error, sizeof error) != 0)
            throw Failure(errors::kInvalidArgument, error);
        Utterance speech;
        // The samples are copied out before they are released with the module's own free, since
        // the module allocated them.
        speech.samples.assign(samples, samples + count);
        speech.rate = sampleRate;
        festival.free(samples);
        return speech;
    }

  private:
    std::vector<FestivalVoiceFiles> voices_;
    std::string name_;
    bool opened_ = false;
};

}  // namespace

std::vector<FestivalVoiceFiles> FestivalVoicesIn(const std::string& voicesFolder) {
    std::vector<FestivalVoiceFiles> found;
    std::error_code ec;
    // Errors go into ec instead of throwing, so a missing or unreadable voices folder gives an
    // empty list.
    for (const auto& language : fs::directory_iterator(voicesFolder, ec)) {
        if (!language.is_directory(ec)) continue;
        for (const auto& voice : fs::directory_iterator(language.path(), ec)) {
            const std::string name = voice.path().filename().string();
            const fs::path scheme = voice.path() / "festvox" / (name + ".scm");
            // A voice folder counts only when its name is valid and it holds festvox/NAME.scm as a
            // regular file.
            if (!IsFestivalVoiceName(name.c_str()) || !fs::is_regular_file(scheme, ec)) continue;
            std::ifstream in(scheme, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            FestivalVoiceFiles files;
            files.name = name;
            files.folder = voice.path().string();
            std::string languageWord = feature(text, "language");
            // Without a "(language ...)" in the Scheme file, the language folder's own name, such
            // as "english", stands in as the language word.
            if (languageWord.empty()) languageWord = language.path().filename().string();
            files.language = languageTag(languageWord, feature(text, "dialect"));
            // A voice in a folder named "us" whose language is still unknown is taken to be US
            // English.
            if (files.language.empty() && language.path().filename() == "us")
                files.language = "en-US";
            // A voice is HTS when its Scheme text contains "Synth_Method 'HTS" anywhere.
            files.hts = text.find("Synth_Method 'HTS") != std::string::npos;
            found.push_back(std::move(files));
        }
    }
    // Sorted by name, so voice indexes do not depend on directory order.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return found;
}

std::string FestivalVersion() {
    return QUILLON_FESTIVAL_VERSION;
}

FestivalEngine::FestivalEngine() : FoundVoicesEngine(kKeyPrefix) {}

std::vector<FestivalVoiceFiles> FestivalEngine::findVoices() {
    return FestivalVoicesIn(kVoicesFolder);
}

std::string FestivalEngine::VoiceDescription(int index) {
    const FestivalVoiceFiles& voice = at(index);
    // Gives, for instance, "English (US) cmu_us_slt_arctic_hts — Festival", or "Unknown language
    // NAME — Festival" when the language is empty.
    return languageName(voice.language) + " " + voice.name + " \u2014 Festival";
}

int FestivalEngine::VoiceNaturalness(int index) {
    return at(index).hts ? 4 : 2;
}

// Only voices whose main language matches are candidates, and voices with no language are skipped.
// The score is twice the naturalness plus one for the exact region: asked "en-GB", an HTS en-US
// voice scores 8 and beats a diphone en-GB voice at 5. Every candidate scores at least 4, so the
// first match is always taken, and the strict comparison keeps the earlier voice in name order on
// a tie; the result is -1 when nothing matches.
int FestivalEngine::VoiceForLanguage(const std::string& languageTag) {
    const std::string wanted = LowerAscii(languageTag);
    const std::string main = wanted.substr(0, wanted.find('-'));
    int best = -1;
    int bestScore = 0;
    for (int k = 0; k < VoiceCount(); ++k) {
        const std::string own = LowerAscii(voices()[static_cast<size_t>(k)].language);
        if (own.empty() || own.substr(0, own.find('-')) != main) continue;
        // The more natural first, then the one of the region asked for.
        const int score = VoiceNaturalness(k) * 2 + (own == wanted ? 1 : 0);
        if (score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    return best;
}

std::string FestivalEngine::VoiceFilesIdentity(const std::string& key) {
    const FestivalVoiceFiles* voice = withKey(key);
    if (voice == nullptr) return "";
    std::vector<std::string> files;
    std::error_code ec;
    // Each regular file is listed under its path relative to the voice folder, followed by its
    // size and modification time. The list is sorted so traversal order does not matter, then
    // joined with "; ". The identity is "" for an unknown key.
    for (const auto& file : fs::recursive_directory_iterator(voice->folder, ec)) {
        if (file.is_regular_file(ec))
            files.push_back(file.path().lexically_relative(voice->folder).string() + " " +
                            fileIdentity(file.path()));
    }
    std::sort(files.begin(), files.end());
    std::string identity;
    for (const std::string& file : files) identity += file + "; ";
    return identity;
}

std::unique_ptr<SpeechVoice> FestivalEngine::CreateVoice() {
    // Each voice gets a copy of the list as it stands now.
    return std::make_unique<FestivalVoice>(voices());
}

}  // namespace quillon
