// winding-page: runs the winding routine without a window on scripted keys and writes
// the page as it stands when the routine first waits for a key with none left.
//
//   winding-page --keys KEYS --out FILE [--vars] [--timeout SECONDS]
//
// KEYS are typed in order; \r is Enter, \b Backspace, \t Tab, \\ a backslash. FILE ending
// in .png gives a PNG, in .ppm a binary PPM. --vars prints the 25 variables. --timeout
// (20 seconds unless given, fractions allowed) is how long the routine may run before it
// first waits; slot counts in the millions take longer to draw and number than that.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "screen/headless/headless.hpp"
#include "winding/winding.hpp"

namespace {

constexpr int usage_exit = 2;

int usage(const char* why) {
    std::fprintf(stderr, "winding-page: %s\nusage: winding-page --keys KEYS --out FILE [--vars] [--timeout SECONDS]\n",
                 why);
    return usage_exit;
}

// A time limit in seconds as milliseconds, rounded up so that no positive value becomes
// zero; false for anything but a positive number whose milliseconds fit the limit's int.
bool timeout_ms_of(const std::string& text, int& ms) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds <= 0) return false;
    const double rounded_up = std::ceil(seconds * 1000);
    if (rounded_up > INT_MAX) return false;
    ms = static_cast<int>(rounded_up);
    return true;
}

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The shortest decimal text that reads back to the same float.
std::string float_text(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, res.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string keys, out;
    bool have_keys = false, have_out = false, print_vars = false;
    headless_options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--keys" || a == "--out") {
            if (i + 1 >= argc) return usage((a + " needs a value").c_str());
            (a == "--keys" ? keys : out) = argv[++i];
            (a == "--keys" ? have_keys : have_out) = true;
        } else if (a == "--timeout") {
            if (i + 1 >= argc) return usage("--timeout needs a value");
            if (!timeout_ms_of(argv[++i], options.timeout_ms))
                return usage(("--timeout needs a positive number of seconds, at most 2147483, not " +
                              std::string(argv[i])).c_str());
        } else if (a == "--vars") {
            print_vars = true;
        } else {
            return usage(("unknown argument " + a).c_str());
        }
    }
    if (!have_keys) return usage("--keys is missing");
    if (!have_out) return usage("--out is missing");
    const bool png = ends_with(out, ".png");
    if (!png && !ends_with(out, ".ppm")) return usage("the output file must end in .png or .ppm");

    options.keys = unescape_keys(keys);
    const headless_result r = run_headless(options);
    if (r.stop == headless_stop::timed_out) {
        std::fprintf(stderr,
                     "winding-page: the routine did not wait for a key within %.3f seconds; no page written"
                     " (a longer --timeout may help)\n",
                     options.timeout_ms / 1000.0);
        return usage_exit;
    }

    if (!(png ? write_page_png(r, out) : write_page_ppm(r, out))) {
        std::fprintf(stderr, "winding-page: cannot write %s\n", out.c_str());
        return 1;
    }
    if (print_vars)
        for (const auto& v : variable_table) std::printf("%s %s\n", v.name, float_text(r.vars.*v.member).c_str());
    return 0;
}
