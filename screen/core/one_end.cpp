#include "screen/core/one_end.hpp"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

std::atomic<int> first_code{-1};  // -1: no end has begun
std::atomic<int64_t> first_began_ms{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

void begin_the_end(int code) {
    const int64_t now = now_ms();
    int none = -1;
    if (first_code.compare_exchange_strong(none, code)) {
        first_began_ms.store(now);
        return;
    }
    // Counted from this caller's arrival, so never before the first end's own time is up.
    timespec rest{end_wait_ms / 1000, (end_wait_ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    // The system call itself: the first end may be held up inside a library holding its
    // locks (stdio's, in a flush), and a sanitizer's _exit would first flush stdio too.
    const int decided = first_code.load();
    syscall(SYS_exit_group, decided);
    _exit(decided);
}

int end_time_left_ms() {
    if (first_code.load() < 0) return 0;
    const int64_t left = first_began_ms.load() + end_wait_ms - now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
}
