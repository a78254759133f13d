#pragma once

#include <memory>
#include <string>

namespace quillon {

class WordDocument {
  public:
    virtual ~WordDocument() = default;
    // Saves the document's plain text (format 2: one line per paragraph, UTF-8).
    virtual void SaveAs(const std::string& path, int fileFormat) = 0;
    virtual void Close() = 0;
};

class WordApplication {
  public:
    virtual ~WordApplication() = default;
    // Throws Failure with a description when the document cannot be opened.
    virtual std::unique_ptr<WordDocument> Open(const std::string& documentPath) = 0;
    virtual void Quit() = 0;
};

class WordProcessor {
  public:
    virtual ~WordProcessor() = default;
    // Throws Failure 429 when no instance can be created.
    virtual std::unique_ptr<WordApplication> CreateApplication() = 0;
};

}  // namespace quillon
