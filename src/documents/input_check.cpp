#include "documents/input_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/document_kinds.h"
#include "core/failure.h"
#include "core/input_file.h"
#include "core/path_names.h"
#include "core/text.h"
#include "core/text_encoding.h"
#include "documents/password_check.h"

namespace quillon {

namespace {

bool startsWith(const std::string& bytes, const std::string& magic, size_t at = 0) {
    return bytes.size() >= at + magic.size() && bytes.compare(at, magic.size(), magic) == 0;
}

std::string bin(const char* bytes, size_t n) {
    return std::string(bytes, n);
}

// Media, images, archives and programs, told by their first bytes.
bool isNotADocument(const std::string& head) {
    static const std::string magics[] = {
        "RIFF",  // WAV, AVI, WebP
        "ID3",   // MP3 with a tag
        "OggS",
        "fLaC",              // audio
        "\x1a\x45\xdf\xa3",  // Matroska, WebM
        "\x89PNG",
        "GIF87a",
        "GIF89a",
        "\xff\xd8\xff",  // images
        "MM",            // TIFF (checked below)
        "\x7f"
        "ELF",
        "MZ",
        "#!",  // programs
        "\x1f\x8b",
        "BZh",
        "\xfd"
        "7zXZ",
        "7z\xbc\xaf\x27\x1c",
        "Rar!",  // archives
    };
    for (const auto& magic : magics) {
        if (magic == "MM") {
            if (startsWith(head, bin("MM\0*", 4)) || startsWith(head, bin("II*\0", 4))) return true;
            continue;
        }
        if (startsWith(head, magic)) return true;
    }
    if (startsWith(head, "ftyp", 4)) return true;  // MP4, MOV, M4A, HEIC
    // An MPEG audio frame without a tag.
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xff &&
        (static_cast<unsigned char>(head[1]) & 0xe0) == 0xe0)
        return true;
    return false;
}

// A ZIP package whose central directory is where its end record says.
bool isZipPackage(const InputFile& file, const std::string& head) {
    const std::uintmax_t size = file.size();
    if (!startsWith(head, "PK\x03\x04") || size < 22) return false;
    const std::uintmax_t tailSize = std::min<std::uintmax_t>(size, 65557);
    return file.Read(size - tailSize, static_cast<size_t>(tailSize)).rfind("PK\x05\x06") !=
           std::string::npos;
}

// No NUL bytes in the first block: text, HTML or RTF that a word processor reads.
bool looksLikeText(const std::string& head) {
    return head.find('\0') == std::string::npos;
}

bool isUtf16Text(const std::string& head) {
    return startsWith(head, "\xff\xfe") || startsWith(head, "\xfe\xff");
}

}  // namespace

std::string CheckDocumentContent(const std::string& path) {
    // Opened once, without waiting on a FIFO or a device in the document's place.
    std::optional<InputFile> opened;
    std::string head;
    try {
        opened.emplace(path, "it", kAnySize);
        head = opened->Read(0, 4096);
    } catch (const Failure& failure) {
        const std::string reason = failure.what();
        if (reason == "it cannot be opened: it is not a file") return "not a document";
        return "it cannot be read: " + reason.substr(reason.find(": ") + 2);
    }
    const InputFile& file = *opened;
    if (file.size() == 0) return "the document is empty";

    if (NeedsPassword(file)) return "it is password-protected: it needs a password to be opened";
    const std::string name = FileNameOf(path);
    const std::string extension = LowerAscii(name.substr(RemoveExtension(name).size()));
    // What its name promises, and what its bytes must then be.
    const DocumentKind* kind = KindByName(path);
    auto promises = [&](ContentRule rule) { return kind != nullptr && kind->rule == rule; };
    const std::string invalid =
        kind != nullptr ? "not a valid " + extension + " " + kind->name : "";
    const bool zip = startsWith(head, "PK\x03\x04");
    if (promises(ContentRule::kOfficePackage)) return isZipPackage(file, head) ? "" : invalid;
    if (promises(ContentRule::kEpub)) {
        // A ZIP (not a PDF) whose first entry, "mimetype", says EPUB.
        const bool epub = zip && IsBookHead(head);
        return epub && isZipPackage(file, head) ? "" : invalid;
    }
    if (promises(ContentRule::kPdf)) return startsWith(head, "%PDF-") ? "" : invalid;
    // Names that promise plain text or HTML, which the word processor reads
    // whatever the bytes. A byte-order mark may look like the start of a sound
    // or a picture.
    if (promises(ContentRule::kText) || isUtf16Text(head))
        return LooksLikeText(head) ? "" : "not a text document";
    if (isNotADocument(head)) return "not a document";
    if (zip) {
        // A ZIP under another name is a document only when it is an office package.
        const bool office = head.find("[Content_Types].xml") != std::string::npos ||
                            head.find("mimetype") != std::string::npos;
        return office && isZipPackage(file, head) ? "" : "not a document";
    }
    const bool ole = startsWith(head, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1");
    const bool rtf = startsWith(head, "{\\rtf");
    if (promises(ContentRule::kWordBinary)) return ole || rtf || looksLikeText(head) ? "" : invalid;
    if (promises(ContentRule::kRtf) && !rtf) return invalid;
    return "";
}

}  // namespace quillon
