#include "conversion/encoding.h"

namespace quillon {

std::string PathArgument(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path) {
    Invocation invocation;
    invocation.program = "lame";
    invocation.args = {"-h", wavPath == "-" ? wavPath : PathArgument(wavPath),
                       PathArgument(mp3Path)};
    return invocation;
}

}  // namespace quillon
