// The page runner's time limit, through the program itself: the option reaches the run,
// and a value that is no positive number of seconds is a usage error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// winding-page is built beside the test programs.
fs::path runner() { return fs::read_symlink("/proc/self/exe").parent_path() / "winding-page"; }

struct outcome {
    int exit_code;
    std::string error_text;
};

// Runs the runner with the arguments as written (shell quoting included).
outcome run_page(const std::string& arguments) {
    const fs::path err = fs::path(::testing::TempDir()) / "winding_page_stderr.txt";
    const std::string command = "'" + runner().string() + "' " + arguments + " 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

}  // namespace

TEST(winding_page, takes_a_positive_time_limit_in_seconds) {
    ASSERT_TRUE(fs::exists(runner())) << runner();
    const std::string page = (fs::path(::testing::TempDir()) / "winding_page_test.ppm").string();
    const std::string keys_4_24 = "--keys '4\\r24\\r1\\r' --out '" + page + "'";
    const struct {
        std::string arguments;
        int exit_code;
        const char* says;  // part of the error text; empty when there is none
    } cases[] = {
        {keys_4_24 + " --timeout 30", 0, ""},
        {keys_4_24 + " --timeout 0.5e2", 0, ""},
        {keys_4_24 + " --timeout 0", 2, "--timeout needs a positive number of seconds"},
        {keys_4_24 + " --timeout -5", 2, "--timeout needs a positive number of seconds"},
        {keys_4_24 + " --timeout ten", 2, "--timeout needs a positive number of seconds"},
        {keys_4_24 + " --timeout 5s", 2, "--timeout needs a positive number of seconds"},
        {keys_4_24 + " --timeout nan", 2, "--timeout needs a positive number of seconds"},
        {keys_4_24 + " --timeout 3e6", 2, "--timeout needs a positive number of seconds"},  // past the int of ms
        {keys_4_24 + " --timeout", 2, "--timeout needs a value"},
        {keys_4_24 + " --time 5", 2, "usage: winding-page --keys KEYS --out FILE [--vars] [--timeout SECONDS]"},
        // Two million slots take seconds to draw: a millisecond's limit ends the run first.
        {"--keys '4\\r2000000\\r1\\r' --out '" + page + "' --timeout 0.001", 2,
         "did not wait for a key within 0.001 seconds"},
    };
    for (const auto& c : cases) {
        fs::remove(page);
        const outcome o = run_page(c.arguments);
        EXPECT_EQ(o.exit_code, c.exit_code) << c.arguments << "\n" << o.error_text;
        if (c.exit_code == 0) {
            EXPECT_EQ(o.error_text, "") << c.arguments;
            EXPECT_EQ(fs::file_size(page), 15u + 640u * 480u * 3u) << c.arguments;  // "P6\n640 480\n255\n" and RGB
        } else {
            EXPECT_NE(o.error_text.find(c.says), std::string::npos) << c.arguments << "\n" << o.error_text;
            EXPECT_FALSE(fs::exists(page)) << c.arguments;
        }
    }
}
