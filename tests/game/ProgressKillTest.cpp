// Progress is never lost: a game killed outright the moment its result screen is up keeps the level it
// completed, and a restart prepares the next one.
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wh::game {
namespace {

// A child process running the progress helper with `args`, its standard output readable line by line.
class Child {
public:
    // When the pipe or the fork fails, _pid stays negative, Started() answers false and the
    // destructor has no process to end.
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            // execv takes pointers to mutable characters, so the strings live in `program` and
            // `copies`. Both are complete before their pointers are taken, as a later reallocation
            // would leave argv dangling.
            std::vector<char*> argv;
            std::string program = WH_PROGRESS_CHILD;
            argv.push_back(program.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has given up its own write end by now; while it held one, the child's exit
        // would not end the output and ReadLine would wait out its whole time.
        _out = fds[0];
    }
    // A failed ASSERT leaves the test early, so a child still running is killed and reaped here.
    // Once reaped, its pid may belong to another process and must not be signalled.
    ~Child() {
        if (_pid > 0 && !_reaped) {
            ::kill(_pid, SIGKILL);
            Wait();
        }
        if (_out >= 0) ::close(_out);
    }
    bool Started() const { return _pid > 0 && _out >= 0; }
    // The next line of output, or empty once `seconds` pass or the output ends.
    std::string ReadLine(int seconds) {
        // One deadline covers the whole call, so output arriving in pieces doesn't extend the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            // The buffer comes before the clock and the pipe because one read can bring several
            // lines: "a\nb\n" returns "a" now and leaves "b\n" for the next call.
            const size_t at = _buffer.find('\n');
            if (at != std::string::npos) {
                std::string line = _buffer.substr(0, at);
                _buffer.erase(0, at + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{_out, POLLIN, 0};
            // A timeout and an interrupted poll both go round again, where the remaining time
            // decides.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[256];
            const ssize_t n = ::read(_out, chunk, sizeof chunk);
            if (n <= 0) return {};
            _buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // Call only after Started() holds: kill with a pid of -1 addresses every process the caller
    // may signal.
    void Kill() { ::kill(_pid, SIGKILL); }
    // The wait status.
    int Wait() {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so only that error is
        // retried.
        while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        _reaped = true;
        return status;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    bool _reaped = false;
    std::string _buffer;
};

std::map<std::string, int, std::less<>> ReadPrefs(const std::string& folder) {
    std::ifstream in(folder + "/prefs.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, int, std::less<>> values;
    std::string error;
    // EXPECT, since ASSERT returns without a value and can't be used in a function that returns
    // one.
    EXPECT_TRUE(prefs::Parse(text.str(), values, error)) << error;
    return values;
}

TEST(ProgressKillTest, ACompletedLevelSurvivesAKillRightAfterTheResultScreen) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/wh_progress_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;

    Child playing({"complete", folder});
    ASSERT_TRUE(playing.Started());
    const std::string shown = playing.ReadLine(120);
    ASSERT_EQ(shown, "result-shown 1") << "the helper never reached the result screen";
    playing.Kill();
    // The helper returns 7 by itself after about a minute; the status tells that exit from death
    // by the signal.
    const int status = playing.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed, not ended on its own";

    // A missing key would be inserted as 0 and fail the comparison too.
    EXPECT_EQ(ReadPrefs(folder)["ls_current_level"], 1) << "saved before any result button";

    Child restarted({"report", folder});
    ASSERT_TRUE(restarted.Started());
    // Levels count from 0 and addresses from 1, so saved level 1 is Level02.
    EXPECT_EQ(restarted.ReadLine(120), "level 1 Levels/Level02") << "the next level is prepared";
    const int restartStatus = restarted.Wait();
    EXPECT_TRUE(WIFEXITED(restartStatus) && WEXITSTATUS(restartStatus) == 0);

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
} // namespace wh::game
