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

#include "screen/core/one_end.hpp"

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

// The address of the faulting instruction, on the processors whose signal context we read.
bool faulting_instruction(const void* context, uintptr_t& pc) {
    [[maybe_unused]] const auto* c = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    pc = static_cast<uintptr_t>(c->uc_mcontext.gregs[REG_RIP]);
    return true;
#elif defined(__aarch64__)
    pc = static_cast<uintptr_t>(c->uc_mcontext.pc);
    return true;
#else
    (void)pc;
    return false;
#endif
}

bool in_own_code(const void* context) {
    uintptr_t pc = 0;
    // Where the faulting instruction is not read, no fault is taken for a library's: a
    // crash stays a crash.
    if (!faulting_instruction(context, pc)) return true;
    return pc >= own_code_begin.load() && pc < own_code_end.load();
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

void drop_witness_events() {
    const witness* w = the_witness.load();
    if (!w || !w->display) return;
    while (XPending(w->display) > 0) {
        XEvent e;
        XNextEvent(w->display, &e);
    }
}

void end_if_display_lost() {
    const witness* w = the_witness.load();
    if (w && w->display) XSync(w->display, False);
}

void end_for_lost_display(const char* name) {
    // Another end under way (a second connection that noticed too, Ctrl+Break) is waited
    // for: ending here could cut its words off, or add this line to an ordinary end.
    begin_the_end(1);
    char line[512];  // a name longer than 300 bytes is cut: the line still says what happened
    size_t n = append(line, 0, "winding-diagram: the connection to the X display", 100);
    if (name && *name) {
        n = append(line, n, " \"", 2);
        n = append(line, n, name, 300);
        n = append(line, n, "\"", 1);
    }
    n = append(line, n, " was lost\n", 20);
    // write(), not stdio: another thread may hold the lock of standard error. A line that
    // cannot go out in time (a pipe that nobody reads, a terminal stopped with Ctrl+S) is
    // given up: the process still ends.
    for (size_t done = 0; done < n;) {
        pollfd p{STDERR_FILENO, POLLOUT, 0};
        const int ready = poll(&p, 1, end_time_left_ms());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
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
    // On the alternate stack where there is one (a sanitizer's): a stack overflow must still
    // reach the handler that reports it. Without one it stays the plain SIGSEGV it was.
    a.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&a.sa_mask);
    sigaction(SIGSEGV, &a, &before_segv);
    sigaction(SIGBUS, &a, &before_bus);
}
