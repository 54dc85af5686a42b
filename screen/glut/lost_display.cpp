#include "screen/glut/lost_display.hpp"

#include <link.h>
#include <poll.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct witness {
    Display* display;  // null when only a socket is watched
    int fd;
    std::string name;
};
// Published once and never freed: a signal handler may read it at any moment.
std::atomic<const witness*> the_witness{nullptr};

// Appends at most `most` bytes of text to line; strlen and memcpy are async-signal-safe.
size_t append(char* line, size_t used, const char* text, size_t most) {
    const size_t n = std::min(std::strlen(text), most);
    std::memcpy(line + used, text, n);
    return used + n;
}

// The program's own machine code, from the executable's loadable, executable segments.
std::atomic<uintptr_t> own_code_begin{0}, own_code_end{0};

int note_own_code(dl_phdr_info* info, size_t, void*) {
    // The first object listed is the executable itself.
    uintptr_t begin = UINTPTR_MAX, end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
        begin = std::min<uintptr_t>(begin, info->dlpi_addr + p.p_vaddr);
        end = std::max<uintptr_t>(end, info->dlpi_addr + p.p_vaddr + p.p_memsz);
    }
    if (end > begin) {
        own_code_begin.store(begin);
        own_code_end.store(end);
    }
    return 1;  // the executable is all we need
}

bool in_own_code(const void* context) {
#if defined(__x86_64__)
    const auto pc = static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    return pc >= own_code_begin.load() && pc < own_code_end.load();
#else
    // Where the faulting instruction is not read, no fault is taken for a library's: a
    // crash stays a crash.
    (void)context;
    return true;
#endif
}

struct sigaction before_segv {}, before_bus {};

void on_fault(int signal_number, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    // A fault raised by the processor, not a signal sent by kill().
    const bool fault = info && info->si_code > 0;
    const witness* w = the_witness.load();
    if (fault && w && !in_own_code(context) && display_hung_up(1000)) end_for_lost_display(w->name.c_str());
    // Not a lost display's: the handler that was there before takes it, or the default
    // action, as if this one had never been. Returning runs the faulting instruction again.
    sigaction(signal_number, signal_number == SIGBUS ? &before_bus : &before_segv, nullptr);
    if (!fault) raise(signal_number);
    errno = saved_errno;
}

}  // namespace

void keep_display_witness(Display* d) {
    if (!d || the_witness.load()) return;
    the_witness.store(new witness{d, ConnectionNumber(d), DisplayString(d)});
}

void watch_display_socket(int fd, const char* name) {
    if (the_witness.load()) return;
    the_witness.store(new witness{nullptr, fd, name});
}

const char* witness_display_name() {
    const witness* w = the_witness.load();
    return w ? w->name.c_str() : nullptr;
}

bool display_hung_up(int wait_ms) {
    const witness* w = the_witness.load();
    if (!w) return false;
    // Only a hang-up ends the wait: events waiting to be read (POLLIN) are not asked for.
    pollfd p{w->fd, POLLRDHUP, 0};
    int n;
    do n = poll(&p, 1, wait_ms);
    while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

void end_if_display_lost() {
    const witness* w = the_witness.load();
    if (w && w->display) XSync(w->display, False);
}

void end_for_lost_display(const char* name) {
    static std::atomic<bool> told{false};
    if (told.exchange(true)) {
        // Another thread is writing the line and will end the process; ending here could
        // end it before the line is out.
        for (;;) pause();
    }
    char line[512];  // a name longer than 300 bytes is cut: the line still says what happened
    size_t n = append(line, 0, "winding-diagram: the connection to the X display", 100);
    if (name && *name) {
        n = append(line, n, " \"", 2);
        n = append(line, n, name, 300);
        n = append(line, n, "\"", 1);
    }
    n = append(line, n, " was lost\n", 20);
    // write(), not stdio: another thread may hold the lock of standard error.
    for (size_t done = 0; done < n;) {
        const ssize_t w = write(STDERR_FILENO, line + done, n - done);
        if (w > 0)
            done += static_cast<size_t>(w);
        else if (w < 0 && errno == EINTR)
            continue;
        else
            break;  // standard error is gone too: nothing more can be said
    }
    _exit(1);
}

void guard_faults_of_lost_display() {
    dl_iterate_phdr(note_own_code, nullptr);
    struct sigaction a {};
    a.sa_sigaction = on_fault;
    a.sa_flags = SA_SIGINFO;
    sigemptyset(&a.sa_mask);
    sigaction(SIGSEGV, &a, &before_segv);
    sigaction(SIGBUS, &a, &before_bus);
}
