#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

#include "conversion/batch_types.h"

namespace quillon {

// The terminal's progress line: "[3/10] name  45%  1:20 left". The time left is
// left out while unknown; the line is cut to `width` characters.
std::string ProgressLine(int documentNumber, int documentCount, const std::string& name,
                         int percent, std::optional<std::chrono::seconds> left, size_t width);

// A batch's progress on standard error: on a terminal one line updated in
// place, elsewhere one line per document, or nothing.
class TerminalProgress : public BatchProgress {
  public:
    enum class Mode { Line, PerDocument, Quiet };
    TerminalProgress(std::ostream& err, Mode mode) : err_(err), mode_(mode) {}

    void DocumentStarting(int number, int count, const std::string& path) override;
    void ProgressValue(int value) override;
    void ProgressText(const std::string& text) override;
    void WorkDone(double share, std::optional<std::chrono::seconds> left) override;
    // Clears the line, so what is printed next starts on a clean one.
    void Finish();

  protected:
    std::ostream& err_;

  private:
    void draw();

    Mode mode_;
    bool drawn_ = false;
    int number_ = 0;
    int count_ = 0;
    int value_ = 0;
    std::string name_;
    std::optional<std::chrono::seconds> left_;
    std::string lastLine_;
};

}  // namespace quillon
