// A child process saves the store over and over and is killed at random points; after every kill the
// store must read back whole, as the state of the last save the child finished or of the one it was in.
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace wh::prefs {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 8;

// Never returns: saves state n+1, n+2, ... and tells the parent each finished save through `ack`.
[[noreturn]] void SaveForever(const std::string& folder, int ack) {
    Log::SetConsoleEnabled(false);
    FileStore store(folder);
    int n = store.GetInt("n", 0);
    if (::write(ack, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3); // loaded: saves follow
    for (;;) {
        ++n;
        for (int k = 0; k < kKeys; ++k) store.SetInt("key" + std::to_string(k), n * (k + 1));
        store.SetInt("n", n);
        store.Save();
        if (::write(ack, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
    }
}

// The last state the child reported saved, or `previous` when it reported none.
int LastAcknowledged(int fd, int previous) {
    int last = previous;
    char buffer[4096];
    std::string bytes;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (bytes.size() >= sizeof(int))
        std::memcpy(&last, bytes.data() + (bytes.size() / sizeof(int) - 1) * sizeof(int), sizeof(int));
    return last;
}

TEST(FileStore, KilledAtRandomDuringSavesReadsBackThePreviousOrTheNewState) {
    // A killed process (not a lost power supply) is what is tried: on a memory file system, where syncing
    // costs nothing, a thousand saves take a second or two instead of a disk's many.
    std::error_code shm;
    const fs::path base = fs::is_directory("/dev/shm", shm) && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / "wh_prefs_kill_XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    constexpr int kSaves = 1000, kMinKills = 600;
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayMicros(0, 150);
    int acknowledged = 0, kills = 0;
    while (acknowledged < kSaves || kills < kMinKills) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            SaveForever(folder, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        int loaded = 0; // the kill falls among the saves, not before the child got to them
        ASSERT_EQ(::read(pipeEnds[0], &loaded, sizeof loaded), static_cast<ssize_t>(sizeof loaded));
        ASSERT_EQ(loaded, acknowledged);
        // A busy wait: a sleep's granularity would let every child finish a few saves first.
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayMicros(random));
        while (std::chrono::steady_clock::now() < killAt) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;
        const int saved = LastAcknowledged(pipeEnds[0], acknowledged);
        ::close(pipeEnds[0]);
        ++kills;

        LogCapture log;
        FileStore store(folder);
        ASSERT_EQ(log.Count(LogLevel::Warning), 0) << "kill " << kills << ": " << log.Lines()[0].Text;
        const int n = store.GetInt("n", 0);
        ASSERT_TRUE(n == saved || n == saved + 1)
            << "kill " << kills << ": read " << n << ", saved " << saved;
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(store.GetInt("key" + std::to_string(k), 0), n * (k + 1)) << "kill " << kills;
        acknowledged = n;
    }
    std::printf("prefs: %d kills survived over %d saves\n", kills, acknowledged);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
} // namespace wh::prefs
