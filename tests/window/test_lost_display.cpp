// The end on a lost display, without a display: the line written once and whole when two
// threads meet the loss together, and the fault guard that turns only a library's fault
// under a display gone into that end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "screen/glut/lost_display.hpp"

namespace {

const std::string lost_line = "winding-diagram: the connection to the X display \":7\" was lost\n";

// Whether a thread of this process sleeps in a system call (state S in /proc).
bool sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    return close != std::string::npos && close + 2 < s.size() && s[close + 2] == 'S';
}

// In the child: waits until the thread sleeps, or gives up with exit code 3.
void wait_until_sleeping(const std::atomic<pid_t>& tid) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (tid.load() == 0 || !sleeping(tid.load())) {
        if (std::chrono::steady_clock::now() > limit) _exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string read_all(int fd) {
    std::string s;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;)
        if (n > 0) s.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    return s;
}

TEST(lost_display, a_second_thread_that_meets_the_loss_waits_for_the_first_ones_line) {
    // The first thread's line is held up in a full pipe while the second thread comes in:
    // the second must not end the process under it.
    int err[2], ready[2];
    ASSERT_EQ(pipe(err), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(err[0]);
        close(ready[0]);
        dup2(err[1], STDERR_FILENO);
        fcntl(STDERR_FILENO, F_SETFL, O_NONBLOCK);
        const std::string filler(4096, '.');
        while (write(STDERR_FILENO, filler.data(), filler.size()) > 0) {
        }
        fcntl(STDERR_FILENO, F_SETFL, 0);
        std::atomic<pid_t> first{0}, second{0};
        std::thread([&] {
            first = gettid();
            end_for_lost_display(":7");
        }).detach();
        wait_until_sleeping(first);  // in write(), the pipe being full
        std::thread([&] {
            second = gettid();
            end_for_lost_display(":7");
        }).detach();
        wait_until_sleeping(second);
        const ssize_t told = write(ready[1], "r", 1);
        (void)told;
        for (;;) pause();
    }
    close(err[1]);
    close(ready[1]);
    char said_ready = 0;  // 'r', or nothing when the child has ended first
    while (read(ready[0], &said_ready, 1) < 0 && errno == EINTR) {
    }
    const std::string said = read_all(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    close(err[0]);
    close(ready[0]);
    EXPECT_EQ(said_ready, 'r') << "the second thread ended the process instead of waiting";
    EXPECT_EQ(said.substr(said.find_first_not_of('.')), lost_line);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(lost_display, the_line_names_the_display_and_ends_with_exit_code_1) {
    EXPECT_EXIT(end_for_lost_display(":7"), testing::ExitedWithCode(1), "^" + lost_line + "$");
}

// The faults, each in a child process with the guard on and a socket as the display's
// witness whose server end is open or closed.
enum class fault { in_a_library, in_own_code, sent_by_kill };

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
    }
    _exit(5);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under a sanitizer the crash stays its report, as it was before the guard.
const char* crash_report = "ERROR: [A-Za-z]+Sanitizer: SEGV";
bool crashed(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }
#else
const char* crash_report = "";
bool crashed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV; }
#endif

TEST(lost_display, only_a_librarys_fault_under_a_display_gone_becomes_the_lost_display_end) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(fault_with(true, fault::in_a_library), testing::ExitedWithCode(1), "^" + lost_line + "$");
    EXPECT_EXIT(fault_with(false, fault::in_a_library), crashed, crash_report) << "display still there";
    EXPECT_EXIT(fault_with(true, fault::in_own_code), crashed, crash_report) << "our own fault";
    EXPECT_EXIT(fault_with(true, fault::sent_by_kill), crashed, crash_report) << "not a fault at all";
}

}  // namespace
