#include "documents/password_check.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "core/failure.h"
#include "core/input_file.h"

namespace quillon {

namespace {

uint32_t le16(const std::string& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) |
                                 static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t le32(const std::string& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return le16(b, at) | le16(b, at + 2) << 16;
}

class File {
  public:
    explicit File(const InputFile& file) : file_(file) {}
    uint64_t size() const { return file_.size(); }
    // Up to `n` bytes from `at`; fewer at the end, none when it cannot be read.
    std::string read(uint64_t at, size_t n) {
        try {
            return file_.Read(at, n);
        } catch (const Failure&) {
            return "";
        }
    }

  private:
    const InputFile& file_;
};

// The name of a compound file's directory entry, as ASCII ("" for others).
std::string entryName(const std::string& entry) {
    const uint32_t length = le16(entry, 64);
    std::string name;
    for (uint32_t k = 0; k + 2 < length && k < 64; k += 2) {
        if (entry[k + 1] != '\0') return "";
        name += entry[k];
    }
    return name;
}

// A compound file (the Office 97-2003 container, also used for encrypted
// Office Open XML): its directory is walked for an encrypted package or a Word
// stream whose header says "encrypted".
bool compoundNeedsPassword(File& file) {
    const std::string header = file.read(0, 512);
    if (header.size() < 512) return false;
    const uint32_t shift = le16(header, 0x1e);
    if (shift != 9 && shift != 12) return false;
    const uint64_t sectorSize = uint64_t{1} << shift;
    auto sectorAt = [&](uint32_t sector) { return (uint64_t{sector} + 1) * sectorSize; };
    // The first 109 sectors of the allocation table are listed in the header.
    auto next = [&](uint32_t sector) -> uint32_t {
        const uint64_t perSector = sectorSize / 4;
        const uint64_t index = sector / perSector;
        if (index >= 109) return 0xfffffffe;
        const uint32_t table = le32(header, 0x4c + static_cast<size_t>(index) * 4);
        const std::string entry = file.read(sectorAt(table) + (sector % perSector) * 4, 4);
        return entry.size() == 4 ? le32(entry, 0) : 0xfffffffe;
    };
    uint32_t sector = le32(header, 0x30);
    for (int walked = 0; sector < 0xfffffffa && walked < 256; ++walked) {
        const std::string entries = file.read(sectorAt(sector), static_cast<size_t>(sectorSize));
        for (size_t at = 0; at + 128 <= entries.size(); at += 128) {
            const std::string entry = entries.substr(at, 128);
            const std::string name = entryName(entry);
            if (name == "EncryptedPackage") return true;
            if (name == "WordDocument" && le32(entry, 120) >= 4096) {
                // The stream starts with its header: 0xA5EC, and bit 8 of the
                // flags at byte 10 for "encrypted".
                const std::string fib = file.read(sectorAt(le32(entry, 116)), 12);
                if (le16(fib, 0) == 0xa5ec && (le16(fib, 10) & 0x0100) != 0) return true;
            }
        }
        sector = next(sector);
    }
    return false;
}

// A ZIP member's bytes, inflated when they are deflated; empty when it cannot
// be read or is larger than `limit`.
std::string zipMember(File& file, const std::string& wanted, size_t limit) {
    const uint64_t size = file.size();
    const uint64_t tailAt = size > 65557 ? size - 65557 : 0;
    const std::string tail = file.read(tailAt, 65557);
    const size_t end = tail.rfind("PK\x05\x06");
    if (end == std::string::npos) return "";
    uint64_t at = le32(tail, end + 16);
    const uint32_t count = le16(tail, end + 10);
    for (uint32_t k = 0; k < count; ++k) {
        const std::string central = file.read(at, 46);
        if (central.size() < 46 || central.compare(0, 4, "PK\x01\x02") != 0) return "";
        const uint32_t nameLength = le16(central, 28);
        const std::string name = file.read(at + 46, nameLength);
        if (name == wanted) {
            const uint32_t method = le16(central, 10);
            const uint32_t packed = le32(central, 20);
            const uint32_t unpacked = le32(central, 24);
            const uint64_t local = le32(central, 42);
            const std::string localHeader = file.read(local, 30);
            if (localHeader.size() < 30 || packed > limit || unpacked > limit) return "";
            const std::string data =
                file.read(local + 30 + le16(localHeader, 26) + le16(localHeader, 28), packed);
            if (method == 0) return data;
            if (method != 8) return "";
            std::string out(unpacked, '\0');
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "";
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&z, Z_FINISH);
            out.resize(z.total_out);
            inflateEnd(&z);
            return result == Z_STREAM_END ? out : "";
        }
        at += 46 + nameLength + le16(central, 30) + le16(central, 32);
    }
    return "";
}

}  // namespace

bool NeedsPassword(const std::string& path) {
    try {
        return NeedsPassword(InputFile(path, "the document", kAnySize));
    } catch (const Failure&) {
        return false;
    }
}

bool NeedsPassword(const InputFile& input) {
    File file(input);
    const std::string head = file.read(0, 8);
    if (head == "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1") return compoundNeedsPassword(file);
    if (head.compare(0, 4, "PK\x03\x04") == 0) {
        return zipMember(file, "META-INF/manifest.xml", 1 << 20).find("encryption-data") !=
               std::string::npos;
    }
    return false;
}

}  // namespace quillon
