// The ends of the process, without a display: one end at a time, whichever begins first
// deciding the exit code and the words, no end waiting for good; the lost display's line;
// and the fault guard that turns only a library's fault under a display gone into that end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "screen/glut/glut_window.hpp"
#include "screen/glut/lost_display.hpp"

namespace {

using namespace std::chrono_literals;

const std::string lost_line = "winding-diagram: the connection to the X display \":7\" was lost\n";

// Whether a thread of this process sleeps in a system call (state S in /proc). Read without
// stdio: an ordinary end held up in its flush keeps stdio's list of streams locked.
bool sleeping(pid_t tid) {
    char path[64], stat[512];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) return false;
    const std::string s(stat, static_cast<size_t>(n));
    const size_t close = s.rfind(')');
    return close != std::string::npos && close + 2 < s.size() && s[close + 2] == 'S';
}

// The child's exit code when a thread never came to rest.
constexpr int gave_up_waiting = 3;

// In the child: waits until the thread sleeps, or gives up.
void wait_until_sleeping(const std::atomic<pid_t>& tid) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (tid.load() == 0 || !sleeping(tid.load())) {
        if (std::chrono::steady_clock::now() > limit) _exit(gave_up_waiting);
        std::this_thread::sleep_for(1ms);
    }
}

// Fills a pipe to the brim, so that the next write to it blocks.
void fill(int fd) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    while (write(fd, filler.data(), filler.size()) > 0) {
    }
    fcntl(fd, F_SETFL, 0);
}

// What came after the filler.
std::string after_filler(const std::string& said) {
    const size_t words = said.find_first_not_of('.');
    return words == std::string::npos ? std::string() : said.substr(words);
}

void read_available(int fd, std::string& into, bool& open) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
        into.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
        open = false;
}

std::string read_to_end(int fd) {
    std::string s;
    for (bool open = true; open;) read_available(fd, s, open);
    return s;
}

enum class end_kind { lost_display, ordinary };

[[noreturn]] void begin(end_kind kind) {
    if (kind == end_kind::lost_display) end_for_lost_display(":7");
    glut_host().end_process(0);
    std::abort();  // a host's end never returns; the attribute does not carry through a virtual call
}

struct ending {
    const char* what;
    std::vector<end_kind> ends;  // begun one after the other, each once the one before rests
    bool drained;                // the pipes are read once every end rests; otherwise never
    int exit_code;
    std::string out, err;        // what the process said after the filler
};

struct outcome {
    size_t rested = 0;  // how many of the ends came to rest in the child, one after the other
    bool ended = false;
    int status = 0;
    std::string out, err;
};

// In a child whose standard output and error are full pipes the ends begin one after the
// other. A lost display's line is held up by the full standard error; for an ordinary end
// that comes first, words wait in standard output's buffer, and its flush is held up.
// Once they all rest the parent drains the pipes, or never does.
outcome run(const ending& e) {
    int out[2], err[2], ready[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(ready) != 0) return {};
    std::fflush(nullptr);  // the child's buffers start empty
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(out[0]);
        close(err[0]);
        close(ready[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        fill(STDOUT_FILENO);
        fill(STDERR_FILENO);
        if (e.ends.front() == end_kind::ordinary) std::fputs("buffered\n", stdout);
        for (const end_kind kind : e.ends) {
            auto* tid = new std::atomic<pid_t>{0};
            std::thread([kind, tid] {
                tid->store(gettid());
                begin(kind);
            }).detach();
            wait_until_sleeping(*tid);
            const ssize_t told = write(ready[1], "r", 1);
            (void)told;
        }
        for (;;) pause();
    }
    close(out[1]);
    close(err[1]);
    close(ready[1]);
    outcome r;
    // Until every end rests, or the child has ended and the pipe says so.
    for (char c; r.rested < e.ends.size();) {
        const ssize_t n = read(ready[0], &c, 1);
        if (n == 1)
            ++r.rested;
        else if (n == 0 || errno != EINTR)
            break;
    }
    // Far beyond any end's own wait: only a process that never ends meets it.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    bool out_open = e.drained, err_open = e.drained;
    while (!r.ended && std::chrono::steady_clock::now() < limit) {
        if (out_open || err_open) {
            pollfd p[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
            if (poll(p, 2, 100) > 0) {
                if (p[0].revents) read_available(out[0], r.out, out_open);
                if (p[1].revents) read_available(err[0], r.err, err_open);
            }
        } else {
            std::this_thread::sleep_for(10ms);
        }
        r.ended = waitpid(child, &r.status, WNOHANG) == child;
    }
    if (!r.ended) {
        kill(child, SIGKILL);
        waitpid(child, &r.status, 0);
    }
    r.out += read_to_end(out[0]);
    r.err += read_to_end(err[0]);
    close(out[0]);
    close(err[0]);
    close(ready[0]);
    r.out = after_filler(r.out);
    r.err = after_filler(r.err);
    return r;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// What happened when an end did not come to rest: the ends before it did, so it is the one
// that never did, or that ended the process instead of waiting.
std::string end_that_did_not_rest(const outcome& r, size_t ends) {
    const std::string which = r.rested == 0 ? (ends == 1 ? "the only end" : "the first end")
                                            : "end " + std::to_string(r.rested + 1) + " of " + std::to_string(ends);
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == gave_up_waiting)
        return which + " never came to rest: the child gave up waiting for it";
    if (r.rested == 0) return which + " ended the process at once, without waiting (" + describe(r.status) + ")";
    return which + " ended the process under the first (" + describe(r.status) + ")";
}

TEST(process_end, the_first_end_decides_and_a_later_one_waits_for_it_but_not_for_good) {
    using enum end_kind;
    const ending endings[] = {
        {"a second lost display's end waits for the first one's line", {lost_display, lost_display}, true, 1, "",
         lost_line},
        {"an ordinary end waits for the lost display's line", {lost_display, ordinary}, true, 1, "", lost_line},
        {"a lost display's end waits for the ordinary end and says nothing", {ordinary, lost_display}, true, 0,
         "buffered\n", ""},
        {"a lost display's end ends the process itself when the ordinary end is held up for good",
         {ordinary, lost_display}, false, 0, "", ""},
        {"a lost display's line that cannot be written is given up", {lost_display}, false, 1, "", ""},
    };
    for (const ending& e : endings) {
        SCOPED_TRACE(e.what);
        const outcome r = run(e);
        if (!r.ended) {
            ADD_FAILURE() << "the process never ended";
            continue;
        }
        if (r.rested < e.ends.size()) {
            ADD_FAILURE() << end_that_did_not_rest(r, e.ends.size());
            continue;
        }
        EXPECT_EQ(describe(r.status), "exit code " + std::to_string(e.exit_code));
        EXPECT_EQ(r.err, e.err) << "standard error after the filler";
        EXPECT_EQ(r.out, e.out) << "standard output after the filler";
    }
}

// Death tests here re-run the test binary for each child: its children start threads and
// install signal handlers, which a child forked from a running test must not inherit.
class lost_display : public testing::Test {
protected:
    lost_display() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(lost_display, the_line_names_the_display_and_ends_with_exit_code_1) {
    EXPECT_EXIT(end_for_lost_display(":7"), testing::ExitedWithCode(1), "^" + lost_line + "$");
}

// The faults, each in a child process with the guard on and a socket as the display's
// witness whose server end is open or closed.
enum class fault { in_a_library, in_own_code, sent_by_kill, stack_overflow };

volatile bool deeper = true;
int recurse_without_end(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return deeper ? recurse_without_end(depth + 1) + frame[0] : frame[0];
}

[[noreturn]] void fault_with(bool display_gone, fault kind) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) _exit(4);
    if (display_gone) close(pair[1]);
    watch_display_socket(pair[0], ":7");
    guard_faults_of_lost_display();
    // A page that can be neither read nor written: a fault, not undefined behaviour that
    // a sanitizer would report before it happens.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) _exit(4);
    switch (kind) {
    case fault::in_a_library: {
        size_t (*volatile length)(const char*) = std::strlen;
        length(static_cast<const char*>(page));
        break;
    }
    case fault::in_own_code:
        *static_cast<volatile int*>(page) = 1;
        break;
    case fault::sent_by_kill:
        raise(SIGSEGV);
        break;
    case fault::stack_overflow:
        recurse_without_end(0);
        break;
    }
    _exit(5);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under a sanitizer the crash stays its report, as it was before the guard.
const char* crash_report = "ERROR: [A-Za-z]+Sanitizer: SEGV";
const char* stack_overflow_report = "ERROR: [A-Za-z]+Sanitizer: stack-overflow";
bool crashed(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }
#else
const char* crash_report = "";
const char* stack_overflow_report = "";
bool crashed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV; }
#endif

TEST_F(lost_display, only_a_librarys_fault_under_a_display_gone_becomes_the_lost_display_end) {
    EXPECT_EXIT(fault_with(true, fault::in_a_library), testing::ExitedWithCode(1), "^" + lost_line + "$");
    EXPECT_EXIT(fault_with(false, fault::in_a_library), crashed, crash_report) << "display still there";
    EXPECT_EXIT(fault_with(true, fault::in_own_code), crashed, crash_report) << "our own fault";
    EXPECT_EXIT(fault_with(true, fault::sent_by_kill), crashed, crash_report) << "not a fault at all";
    EXPECT_EXIT(fault_with(true, fault::stack_overflow), crashed, stack_overflow_report) << "a stack overflow";
}

}  // namespace
