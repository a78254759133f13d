/*
 * Keeps the user's settings as strings, either in a map in memory or in an INI file under the
 * user's configuration folder. The file store reads the whole file again on every read and write.
 * It parses the file into sections of key-value pairs with escapes undone, and it uses only the
 * section named kProductName. A write loads every section, sets the one key, and writes all
 * non-empty sections back with escapes applied. The new text replaces the file through a temporary
 * file, fsync and rename. The path is fixed at construction: an empty path makes reads return
 * defaults and writes throw.
 */
#include "settings/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/failure.h"
#include "core/identity.h"

namespace quillon {

// Lookup only: a missing key yields defaultValue and is not added.
std::string MemorySettingsStore::read(const std::string& key, const std::string& defaultValue) {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void MemorySettingsStore::write(const std::string& key, const std::string& value) {
    values_[key] = value;
    // Counts every call, including ones that store an unchanged value.
    ++writes;
}

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// Turns backslash, newline, carriage return and NUL into two-character sequences so each value
// fits on one line and parse can split lines safely. For example, "a" newline "b" becomes a,
// backslash, n, b. The '=' character and everything else pass through unchanged.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Undoes escape: backslash-n, backslash-r and backslash-0 map back to control characters. A
// backslash before any other character yields that character, so two backslashes give one. A lone
// backslash at the very end is kept as is.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // The pre-increment steps past the backslash; the bound check above guarantees the next
        // character exists.
        switch (text[++i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            default:
                out += text[i];
        }
    }
    return out;
}

// Reads line by line and tracks the current section header. Key lines before any header land in
// the section named "". A later duplicate of a key overwrites the earlier one.
Sections parse(std::istream& in) {
    Sections sections;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        // Drops a CRLF line ending so files with Windows line endings parse the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // "[Main]x" gives section "Main". A header without ']' is ignored, and later keys keep
            // going to the previous section.
            if (close != std::string::npos) section = line.substr(1, close - 1);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;  // damaged line: skip it, keep the rest
        // Splits at the first '=', so "a=b=c" stores key "a" with value "b=c".
        sections[section][unescape(line.substr(0, eq))] = unescape(line.substr(eq + 1));
    }
    return sections;
}

// A missing or unreadable file is treated as empty, not as an error.
Sections loadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return parse(in);
}

// Falls back to the password database when HOME is unusable. It returns an empty string on any
// lookup error, including a record larger than the 16384-byte buffer, a missing entry or a home
// that is not absolute.
std::string userDatabaseHome() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return "";
    }
    return found->pw_dir;
}

}  // namespace

IniSettingsStore::IniSettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path IniSettingsStore::defaultPath() {
    // The XDG rules: $XDG_CONFIG_HOME when absolute, else $HOME/.config; without
    // HOME, the home folder the user database names. Never a shared folder.
    std::filesystem::path base;
    // An empty or relative value fails the '/' test and falls through to the next source.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        base = std::filesystem::path(home) / ".config";
    } else if (const std::string home = userDatabaseHome(); !home.empty()) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    // With XDG_CONFIG_HOME=/x this gives /x/kMakerWord/kProductName.ini.
    return base / kMakerWord / (std::string(kProductName) + ".ini");
}

// Only the file store has a folder; the dynamic_cast yields null for the memory store or any other
// kind.
std::filesystem::path PronunciationListPath(const SettingsStore& store) {
    const auto* file = dynamic_cast<const IniSettingsStore*>(&store);
    if (file == nullptr || file->path().empty()) return {};
    return file->path().parent_path() / "pronunciations.txt";
}

std::map<std::string, std::string> IniSettingsStore::load() const {
    // With no path the store behaves as an empty file, so reads return defaults.
    if (file_.empty()) return {};
    auto sections = loadFile(file_);
    // operator[] on the local copy gives an empty map when the section is absent.
    return sections[kProductName];
}

std::string IniSettingsStore::read(const std::string& key, const std::string& defaultValue) {
    // Re-reads the file on every call, so another process's changes show up at once, at the cost
    // of one parse per read.
    const auto values = load();
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void IniSettingsStore::write(const std::string& key, const std::string& value) {
    if (file_.empty()) {
        throw Failure(errors::kPermissionDenied,
                      "there is no configuration folder to keep them in (neither "
                      "XDG_CONFIG_HOME nor HOME is set, and the user has no home folder)");
    }
    // Read-modify-write keeps other sections and keys. Comments, blank lines and the original
    // order are lost, because the output follows std::map's sorted order.
    Sections sections = loadFile(file_);
    sections[kProductName][key] = value;

    std::ostringstream out;
    for (const auto& [name, values] : sections) {
        // Sections with no keys are dropped.
        if (values.empty()) continue;
        out << '[' << name << "]\n";
        for (const auto& [k, v] : values) out << escape(k) << '=' << escape(v) << '\n';
    }
    const std::string text = out.str();

    // The reasons read as the user's words for it: what cannot be written, and why.
    auto refused = [this](const std::string& why) {
        return Failure(errors::kPermissionDenied,
                       "the settings file " + file_.string() + " cannot be written (" + why + ")");
    };
    std::error_code ec;
    // Creates the folder chain on the first write. It fails if a component exists as a file or
    // cannot be written.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) throw refused(ec.message());
    // Write beside the file and rename over it, so a crash never leaves half a
    // file. The temporary file gets a new name and is created exclusively (mode
    // 0600), so nothing planted under a name can be written through.
    std::string temp = file_.string() + ".XXXXXX";
    // mkostemp fills in the trailing XXXXXX of temp in place, so temp must be a mutable string.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw refused(std::strerror(errno));
    const char* data = text.data();
    size_t left = text.size();
    int error = 0;
    // A write may store fewer bytes than asked, so the loop repeats until every byte is written
    // and retries after a signal interruption.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // Syncing before the rename means the final name never points at data not yet on disk.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    ::close(fd);
    // The temporary file sits in the same folder so the rename replaces the old file in one step.
    if (error == 0 && std::rename(temp.c_str(), file_.c_str()) != 0) error = errno;
    // Any failure removes the temporary file so stray copies do not pile up.
    if (error != 0) {
        ::unlink(temp.c_str());
        throw refused(std::strerror(error));
    }
    // The rename itself on disk too.
    const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported, because the file is already in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace quillon
