// Start-up of the winding diagram program: the routine on a thread of its own, the
// housekeeping and timer threads, then the window on the process's first thread.
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>

#include "screen/core/events.hpp"
#include "screen/core/housekeeping.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/glut/glut_window.hpp"
#include "winding/winding.hpp"

namespace {

void work_in_executable_folder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    std::string folder(path, static_cast<size_t>(n));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    folder.resize(slash == 0 ? 1 : slash);
    if (chdir(folder.c_str()) != 0) {
        // Nothing is read or written through the working directory; carry on where we are.
    }
}

// Named, so that a profiler or top shows whose time it is.
template <typename F>
void start_thread(const char* name, F work) {
    std::thread t([work] {
        // A millisecond of timer slack lets the kernel serve the threads' periodic sleeps
        // with fewer timer interrupts; every cadence here is "about" so many milliseconds.
        prctl(PR_SET_TIMERSLACK, 1000000UL, 0, 0, 0);
        work();
    });
    pthread_setname_np(t.native_handle(), name);
    t.detach();
}

}  // namespace

int main(int argc, char** argv) {
    prepare_window_system();
    work_in_executable_folder();
    resizing_allowed.store(1);
    reset_text_store();
    reset_screen_page();
    set_host(&glut_host());

    // Before the program starts: a set_screen_mode that saw no renderer yet would replace
    // the page without the hold while the housekeeping thread may already be reading it.
    renderer_running.store(true);
    start_thread("program", winding_main);
    // The arithmetic-fault handler is the routine's: a fault signal sent to the process
    // goes to the program thread, not into the middle of the window's work.
    sigset_t fault;
    sigemptyset(&fault);
    sigaddset(&fault, SIGFPE);
    pthread_sigmask(SIG_BLOCK, &fault, nullptr);
    start_thread("housekeeping", housekeeping_thread_main);
    start_thread("timer", timer_thread_main);

    run_window(argc, argv);
}
