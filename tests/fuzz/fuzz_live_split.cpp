// The LiveSplit link's replies: whatever a server sends, however it ends, the link reads a
// bounded share a frame, keeps sending its commands and never fails.

#include "fuzz_check.h"
#include "game/speedrun/live_split_link.h"
#include "platform/log/log.h"

#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hk::ScopedLogCapture quiet;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
    hk::LiveSplitLink link;
    link.Adopt(pair[0]);
    link.StartRun(0);
    // The first byte says how the server sends the rest: in how many pieces, and whether it hangs up.
    const size_t pieces = size > 0 ? 1 + data[0] % 8 : 1;
    const bool hangUp = size > 0 && (data[0] & 0x80);
    const uint8_t* rest = size > 0 ? data + 1 : data;
    const size_t left = size > 0 ? size - 1 : 0;
    for (size_t p = 0; p < pieces; ++p) {
        const size_t from = left * p / pieces, to = left * (p + 1) / pieces;
        if (to > from) (void)!::send(pair[1], rest + from, to - from, MSG_NOSIGNAL);
        link.Update(1.0f / 60);
        link.RunTime(static_cast<double>(p));
    }
    link.Split(0, 1.25);
    if (hangUp) ::close(pair[1]);
    for (int frame = 0; frame < 3; ++frame) link.Update(1.0f / 60);
    if (hangUp) HK_FUZZ_CHECK(!link.connected(), "a server that hung up still counts as connected");
    else ::close(pair[1]);
    link.Close();
    return 0;
}
