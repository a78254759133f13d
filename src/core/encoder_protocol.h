#pragma once

// How the converter hands pieces of speech to its encoder worker,
// quillon-encode, which encodes piece after piece without a program start each:
//   quillon-encode --mp3                   serves pieces on standard input, a socket,
//   quillon-encode --aac BITS-PER-SECOND   encoding them as lame -h does, or into AAC
//   quillon-encode --version               prints its encoders' names and versions
// A request is one message, "piece", carrying two descriptors: the piece's
// 22,050 Hz 16-bit mono WAV (read from its start) and the empty file its
// encoded audio goes into. The answer is one message: "ok", or "failed: " and
// the reason. Each piece is encoded by a coder of its own, so its bytes never
// depend on the pieces before it. The worker ends when the socket closes.
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

inline constexpr const char* kEncoderWorkerName = "quillon-encode";
inline constexpr const char* kEncoderPieceRequest = "piece";
inline constexpr const char* kEncoderPieceDone = "ok";
inline constexpr const char* kEncoderPieceFailed = "failed: ";
inline constexpr size_t kEncoderMessageBytes = 4096;

// One message with up to two descriptors; false with errno set.
inline bool SendMessage(int socket, std::string_view text, const std::vector<int>& fds = {}) {
    iovec part{const_cast<char*>(text.data()), text.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    if (!fds.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        std::memcpy(CMSG_DATA(header), fds.data(), fds.size() * sizeof(int));
    }
    ssize_t sent = 0;
    while ((sent = ::sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(text.size());
}

// The next message and the descriptors it carried (made close-on-exec); false
// at the socket's end or on an error.
inline bool ReceiveMessage(int socket, std::string& text, std::vector<int>& fds) {
    text.assign(kEncoderMessageBytes, '\0');
    iovec part{text.data(), text.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = 0;
    while ((got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    fds.clear();
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); got >= 0 && header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t k = 0; k < count; ++k) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header) + k * sizeof(int), sizeof fd);
            fds.push_back(fd);
        }
    }
    if (got <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        for (int fd : fds) ::close(fd);
        fds.clear();
        return false;
    }
    text.resize(static_cast<size_t>(got));
    return true;
}

}  // namespace quillon
