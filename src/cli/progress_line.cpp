/*
 * Builds the terminal's progress line and keeps it current as the batch reports. ProgressLine
 * formats one line from a document number, name, percent and time left, cut to a width.
 * TerminalProgress stores what each callback gives it (document, value, time left) and redraws
 * from that stored state. It draws nothing until DocumentStarting has set a document number, and
 * Finish clears the line and resets that number.
 */
#include "cli/progress_line.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "core/text.h"
#include "core/translation.h"

namespace quillon {

std::string ProgressLine(int documentNumber, int documentCount, const std::string& name,
                         int percent, std::optional<std::chrono::seconds> left, size_t width) {
    std::string tail = "  " + std::to_string(percent) + "%";
    if (left) {
        const long long total = left->count();
        char clock[32];
        // Worked example: 3725 seconds gives "1:02:05" and 85 seconds gives "1:25".
        if (total >= 3600) {
            std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                          total % 60);
        } else {
            std::snprintf(clock, sizeof clock, "%lld:%02lld", total / 60, total % 60);
        }
        tail += "  " + Arg(Tr("CommandLine", "%1 left"), {clock});
    }
    const std::string head =
        "[" + std::to_string(documentNumber) + "/" + std::to_string(documentCount) + "] ";
    std::string shown = name;
    // Room is zero when the head and tail already fill the width, which keeps the unsigned
    // subtraction from wrapping.
    const size_t room = width > head.size() + tail.size() ? width - head.size() - tail.size() : 0;
    if (shown.size() > room) {
        // Keep the end of the name (its extension), never cutting a UTF-8 character.
        size_t from = shown.size() - (room > 3 ? room - 3 : 0);
        while (from < shown.size() && (static_cast<unsigned char>(shown[from]) & 0xC0) == 0x80)
            ++from;
        shown = room > 3 ? "..." + shown.substr(from) : "";
    }
    return head + shown + tail;
}

}  // namespace quillon

namespace quillon {

void TerminalProgress::DocumentStarting(int number, int count, const std::string& path) {
    number_ = number;
    count_ = count;
    name_ = EscapeControls(std::filesystem::path(path).filename().string());
    if (mode_ == Mode::PerDocument)
        err_ << "[" << number << "/" << count << "] " << EscapeControls(path) << "\n";
}

void TerminalProgress::ProgressValue(int value) {
    // A falling value, such as the batch's closing 0, is stored but not drawn.
    const bool reset = value < value_;  // the bar at rest again once the batch is through
    value_ = value;
    if (!reset) draw();
}

void TerminalProgress::ProgressText(const std::string&) {}

// The value is the batch's work done; the time left is the batch's guess.
void TerminalProgress::WorkDone(double, std::optional<std::chrono::seconds> left) {
    left_ = left;
    draw();
}

void TerminalProgress::draw() {
    // A number of 0 means no document has started yet, or Finish has run.
    if (mode_ != Mode::Line || number_ == 0) return;
    const std::string line = ProgressLine(number_, count_, name_, value_, left_, 79);
    // An unchanged line is not rewritten to the terminal.
    if (line == lastLine_) return;
    lastLine_ = line;
    // "\r" returns to the start of the line and "\033[K" erases what the old line left behind.
    err_ << "\r\033[K" << line << std::flush;
    drawn_ = true;
}

void TerminalProgress::Finish() {
    if (drawn_) err_ << "\r\033[K" << std::flush;
    drawn_ = false;
    // Later updates stay hidden until the next DocumentStarting.
    number_ = 0;
    left_.reset();
}

}  // namespace quillon
