#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using zumbra::SettingsStore;

namespace {

// Every flushed state is one generation g: "generation" = g, keys k0..k(KeysOf(g)-1) all = g, and a
// text whose length grows with g. Any mix of two generations shows up as a broken state.
int KeysOf(int generation) {
    return 20 + generation % 180;
}
std::string PayloadOf(int generation) {
    return std::string(static_cast<std::size_t>(generation % 5000), 'p') + "|" + std::to_string(generation);
}

[[noreturn]] void FlushForever(const fs::path& db) {
    SettingsStore s(db);
    if (!s.lastError().empty()) _exit(3);
    for (int g = s.GetInt("generation") + 1;; ++g) {
        // Drop the previous generation's keys so shrinking states are exercised too.
        for (int i = KeysOf(g); i < KeysOf(g - 1); ++i) s.DeleteKey("k" + std::to_string(i));
        for (int i = 0; i < KeysOf(g); ++i) s.SetInt("k" + std::to_string(i), g);
        s.SetString("payload", PayloadOf(g));
        s.SetInt("generation", g);
        if (!s.Flush()) _exit(4);
    }
}

// Checks that the database holds exactly one complete generation and answers it.
int CheckConsistent(const fs::path& db) {
    SettingsStore s(db);
    EXPECT_TRUE(s.lastError().empty()) << s.lastError();
    EXPECT_FALSE(fs::exists(db.string() + ".corrupt-1"));
    if (!s.HasKey("generation")) {
        EXPECT_TRUE(s.All().empty()) << "keys saved without a generation";
        return 0;
    }
    const int g = s.GetInt("generation", -1);
    EXPECT_GT(g, 0);
    EXPECT_EQ(s.All().size(), static_cast<std::size_t>(KeysOf(g) + 2)) << "generation " << g;
    for (int i = 0; i < KeysOf(g); ++i) EXPECT_EQ(s.GetInt("k" + std::to_string(i), -1), g) << "k" << i;
    EXPECT_EQ(s.GetString("payload"), PayloadOf(g));
    return g;
}

TEST(SettingsStoreCrash, KillDuringFlushesLeavesOneCompleteFlushedState) {
    const fs::path dir = fs::temp_directory_path() / ("zumbra-settings-crash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path db = dir / "settings.db";

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> waitMs(15, 120);

    int last = 0;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) FlushForever(db);

        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // It must have died from the kill, not given up on its own.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

        const int g = CheckConsistent(db);
        EXPECT_GE(g, last) << "a flushed generation was lost";
        last = g;
        if (HasFailure()) break;
    }
    EXPECT_GT(last, 0) << "no round got to flush";
    fs::remove_all(dir);
}

}  // namespace
