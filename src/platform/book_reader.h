#pragma once
#include <string>
namespace quillon {
inline constexpr const char* kBookReaderName = "quillon-read";
std::string BookReaderProgram();
void SetBookReaderForTesting(const std::string& path);
}  // namespace quillon
