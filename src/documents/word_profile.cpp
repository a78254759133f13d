#include "documents/word_profile.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/programs.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

void copyProfile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(from, ec))) return;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) fs::remove_all(to, ec);
}

// The installed word processor's version as its own settings give it ("7.4");
// empty when they cannot be read.
std::string installedVersion() {
    static const std::string version = [] {
        std::string found;
        try {
            std::error_code ec;
            const fs::path program = fs::canonical(FindProgram("soffice"), ec);
            if (ec) return found;
            std::ifstream in(
                program.parent_path().parent_path() / "share" / "registry" / "main.xcd",
                std::ios::binary);
            const std::string settings((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            const size_t at = settings.find("<prop oor:name=\"ooSetupVersion\">");
            const size_t open = settings.find("<value>", at);
            const size_t close = settings.find("</value>", open);
            if (at == std::string::npos || open == std::string::npos ||
                close == std::string::npos || open - at > 80) {
                return found;
            }
            found = settings.substr(open + 7, close - open - 7);
        } catch (const std::exception&) {
            return std::string();
        }
        const bool plain = !found.empty() && found.size() < 16 &&
                           found.find_first_not_of("0123456789.") == std::string::npos;
        return plain ? found : std::string();
    }();
    return version;
}

struct ProfileSetting {
    const char* path;
    const char* name;
    std::string value;
};

// Sets each setting in the profile's registrymodifications.xcu, replacing the
// item the file already has for it, in the form the word processor writes.
void fuseSettings(const fs::path& profile, const std::vector<ProfileSetting>& settings) {
    const fs::path file = profile / "user" / "registrymodifications.xcu";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string before = text;
    if (text.empty()) {
        text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "</oor:items>\n";
    }
    for (const auto& s : settings) {
        const std::string key =
            std::string("<item oor:path=\"") + s.path + "\"><prop oor:name=\"" + s.name + "\"";
        const std::string item =
            key + " oor:op=\"fuse\"><value>" + s.value + "</value></prop></item>";
        const size_t at = text.find(key);
        const size_t end = at == std::string::npos ? at : text.find("</item>", at);
        if (end != std::string::npos) {
            text.replace(at, end + 7 - at, item);
            continue;
        }
        const size_t close = text.rfind("</oor:items>");
        if (close == std::string::npos) return;  // not a file we can read: left as it is
        text.insert(close, item + "\n");
    }
    if (text == before) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The word processor runs its graphics self-tests, about three seconds, at the
// first start of each version, and records the version when it saves its
// settings, which a conversion never does: so the run's profile says which
// version it has seen, as a profile of everyday use would.
//
// A document is outside input, so the profile also keeps it from reaching out,
// sandbox or not: no macros, linked images from untrusted documents blocked,
// links never updated (Writer 0 = never; Calc 1 = never), and any other web
// request (a web page's stylesheet) sent to a proxy on the discard port, where
// nothing answers.
//
// Its own default language is "none", so a document that declares no
// language is saved with none rather than with the machine's, and the
// language the document does declare can be told from it.
void fuseProfileSettings(const fs::path& profile) {
    const char* scripting = "/org.openoffice.Office.Common/Security/Scripting";
    const char* inet = "/org.openoffice.Inet/Settings";
    std::vector<ProfileSetting> settings = {
        {scripting, "DisableMacrosExecution", "true"},
        {scripting, "MacroSecurityLevel", "3"},
        {scripting, "BlockUntrustedRefererLinks", "true"},
        {"/org.openoffice.Office.Writer/Content/Update", "Link", "0"},
        {"/org.openoffice.Office.Calc/Content/Update", "Link", "1"},
        {inet, "ooInetProxyType", "1"},
        {inet, "ooInetHTTPProxyName", "127.0.0.1"},
        {inet, "ooInetHTTPProxyPort", "9"},
        {inet, "ooInetHTTPSProxyName", "127.0.0.1"},
        {inet, "ooInetHTTPSProxyPort", "9"},
        {inet, "ooInetFTPProxyName", "127.0.0.1"},
        {inet, "ooInetFTPProxyPort", "9"},
        {inet, "ooInetNoProxy", ""},
        {"/org.openoffice.Office.Linguistic/General", "DefaultLocale", "zxx"},
    };
    const std::string version = installedVersion();
    if (!version.empty()) {
        settings.push_back({"/org.openoffice.Setup/Product", "ooSetupLastVersion", version});
    }
    fuseSettings(profile, settings);
}

}  // namespace

// The profile of a run whose conversion worked, kept for the next runs' start.
// Made under a name of its own and renamed, so a run never sees half of one.
void KeepFinishedProfile(const fs::path& profile, const fs::path& finished) {
    std::string pattern = finished.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    const fs::path made = fs::path(pattern) / "profile";
    copyProfile(profile, made);
    std::error_code ec;
    if (fs::exists(made, ec)) fs::rename(made, finished, ec);
    fs::remove_all(pattern, ec);
}

// A first start with an empty profile is slow: the run's profile begins from a
// finished one. Returns where the finished one is kept.
fs::path PrepareWordProfile(const fs::path& profile) {
    const fs::path finished = fs::path(TempFolder()) / "word-profile-template";
    std::error_code ec;
    if (!fs::exists(profile, ec)) copyProfile(finished, profile);
    fuseProfileSettings(profile);
    return finished;
}

}  // namespace quillon
