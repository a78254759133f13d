#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/word_processor.h"

namespace quillon {

class ProcessRunner;

// For a plain-text document (".txt", any case): the import filter that tells
// LibreOffice the document's encoding, as detected from its bytes. Empty for
// every other document, which LibreOffice recognises by itself. A call that
// passes it applies it to every document named in that call.
std::string PlainTextImportFilter(const std::string& documentPath);

// The arguments that have LibreOffice save a document's plain text (one line per
// paragraph, UTF-8) into a folder, with its own profile.
std::vector<std::string> TextConversionArguments(const std::string& profileFolder,
                                                 const std::string& outputFolder,
                                                 const std::string& documentPath);

// The word processor on LibreOffice run headless, one run per document. The
// profile and the staging folder live in the private temporary folder; the
// profile is kept between documents because a first start is slow.
class LibreOfficeWordProcessor : public WordProcessor {
  public:
    explicit LibreOfficeWordProcessor(ProcessRunner& processes, std::string program = "soffice");
    std::unique_ptr<WordApplication> CreateApplication() override;

  private:
    ProcessRunner& processes_;
    std::string program_;
};

}  // namespace quillon
