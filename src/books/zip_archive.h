#pragma once

#include <zip.h>

#include <string>

#include "books/book_text.h"
#include "books/text_helpers.h"
#include "core/failure.h"
#include "core/input_file.h"

namespace quillon {

// An archive read by entry name only: nothing is ever unpacked to disk, and
// what is read is capped per entry and in all.
class Archive {
  public:
    // `what` starts the reasons: "the EPUB", "the document".
    Archive(const std::string& path, std::string what) : what_(std::move(what)) {
        InputFile file(path, what_, kAnySize);
        int error = 0;
        zip_ = zip_fdopen(file.fd(), ZIP_RDONLY, &error);
        if (zip_ != nullptr) file.Release();  // the archive's now
        if (zip_ == nullptr) {
            if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS)
                throw Unreadable(what_ + " is not a ZIP archive");
            zip_error_t why;
            zip_error_init_with_code(&why, error);
            const std::string reason = zip_error_strerror(&why);
            zip_error_fini(&why);
            throw Unreadable(what_ + " cannot be read: " + reason);
        }
    }
    ~Archive() { zip_discard(zip_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool Holds(const std::string& name) const {
        return zip_name_locate(zip_, name.c_str(), 0) >= 0;
    }

    std::string FirstName() const {
        if (zip_get_num_entries(zip_, 0) < 1) return "";
        const char* name = zip_get_name(zip_, 0, 0);
        return name == nullptr ? "" : name;
    }

    // The entry's bytes; false with `why` set when it cannot be read.
    bool Read(const std::string& name, std::string& bytes, std::string& why) {
        bytes.clear();
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) {
            why = "the book does not hold it";
            return false;
        }
        zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) {
            why = entryError(zip_get_error(zip_));
            return false;
        }
        char buffer[1 << 16];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) why = entryError(zip_file_get_error(file));
            if (n <= 0) break;
            // The sizes the archive states are not trusted: what comes out is counted.
            if (static_cast<long long>(bytes.size()) + n > kMaxZipEntryBytes) {
                why = "it unpacks to more than " + std::to_string(kMaxZipEntryBytes >> 20) + " MB";
                break;
            }
            total_ += n;
            if (total_ > kMaxZipTotalBytes) {
                zip_fclose(file);
                throw Unreadable(what_ + " unpacks to more than " +
                                 std::to_string(kMaxZipTotalBytes >> 20) + " MB");
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        zip_fclose(file);
        if (!why.empty()) bytes.clear();
        return why.empty();
    }

  private:
    static std::string entryError(zip_error_t* error) {
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            return "it is encrypted";
        return zip_error_strerror(error);
    }

    zip_t* zip_ = nullptr;
    std::string what_;
    long long total_ = 0;
};

}  // namespace quillon
