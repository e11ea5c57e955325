// Flushes write only what changed since the last one; these check that what reaches the file is
// still exactly the store's state, and that a failed flush loses nothing.
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zumbra::SettingsStore;

namespace zumbra {
// Printed by gtest when two entry lists differ.
void PrintTo(const SettingsStore::Entry& e, std::ostream* os) {
    *os << e.key << '=';
    std::visit([&](const auto& v) { *os << v; }, e.value);
    *os << (e.value.index() == 0 ? " (int)" : e.value.index() == 1 ? " (float)" : " (text)");
}
}  // namespace zumbra

namespace {

using Entries = std::vector<SettingsStore::Entry>;

class SettingsStoreFlushTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("zumbra-settings-flush-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = dir_ / "settings.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The state every case starts from, already flushed: one value of each type.
    static void Seed(SettingsStore& s) {
        s.SetInt("a", 1);
        s.SetFloat("b", 2.5f);
        s.SetString("c", "three");
    }
    static Entries Reopened(const fs::path& db) {
        SettingsStore r(db);
        EXPECT_TRUE(r.lastError().empty()) << r.lastError();
        return r.All();
    }

    fs::path dir_;
    fs::path db_;
};

TEST_F(SettingsStoreFlushTest, ReopenedStoreHoldsExactlyTheFlushedState) {
    using Op = std::function<void(SettingsStore&)>;
    struct Case {
        const char* name;
        Op change;  // applied to the seeded, flushed store; a Flush inside is a flush in between
        Entries expected;
    };
    const Entries seed = {{"a", 1}, {"b", 2.5f}, {"c", std::string("three")}};
    const Case cases[] = {
        {"nothing changed", [](SettingsStore&) {}, seed},
        {"value changed", [](SettingsStore& s) { s.SetInt("a", 5); },
         {{"a", 5}, {"b", 2.5f}, {"c", std::string("three")}}},
        {"types changed",
         [](SettingsStore& s) {
             s.SetString("a", "five");
             s.SetInt("b", 2);
             s.SetFloat("c", 1.5f);
         },
         {{"a", std::string("five")}, {"b", 2}, {"c", 1.5f}}},
        {"new key", [](SettingsStore& s) { s.SetInt("d", 4); },
         {{"a", 1}, {"b", 2.5f}, {"c", std::string("three")}, {"d", 4}}},
        {"deleted", [](SettingsStore& s) { s.DeleteKey("b"); }, {{"a", 1}, {"c", std::string("three")}}},
        {"deleted then set again",
         [](SettingsStore& s) {
             s.DeleteKey("b");
             s.SetInt("b", 7);
         },
         {{"a", 1}, {"b", 7}, {"c", std::string("three")}}},
        {"new key set then deleted",
         [](SettingsStore& s) {
             s.SetInt("d", 4);
             s.DeleteKey("d");
         },
         seed},
        {"stored key changed then deleted",
         [](SettingsStore& s) {
             s.SetInt("a", 9);
             s.DeleteKey("a");
         },
         {{"b", 2.5f}, {"c", std::string("three")}}},
        {"a changed key deleted between other changes",
         [](SettingsStore& s) {
             s.SetInt("d", 4);
             s.SetInt("a", 9);
             s.SetString("c", "four");
             s.DeleteKey("a");
             s.SetInt("e", 5);
         },
         {{"b", 2.5f}, {"c", std::string("four")}, {"d", 4}, {"e", 5}}},
        {"deleted, flushed, set again",
         [](SettingsStore& s) {
             s.DeleteKey("a");
             ASSERT_TRUE(s.Flush());
             s.SetInt("a", 3);
         },
         {{"a", 3}, {"b", 2.5f}, {"c", std::string("three")}}},
        {"changed, flushed, deleted",
         [](SettingsStore& s) {
             s.SetInt("a", 2);
             ASSERT_TRUE(s.Flush());
             s.DeleteKey("a");
             s.SetInt("d", 1);
         },
         {{"b", 2.5f}, {"c", std::string("three")}, {"d", 1}}},
        {"DeleteAll", [](SettingsStore& s) { s.DeleteAll(); }, {}},
        {"DeleteAll then sets",
         [](SettingsStore& s) {
             s.DeleteAll();
             s.SetInt("x", 1);
             s.SetString("a", "new");
         },
         {{"a", std::string("new")}, {"x", 1}}},
        {"sets, DeleteAll, sets",
         [](SettingsStore& s) {
             s.SetInt("d", 4);
             s.DeleteKey("b");
             s.DeleteAll();
             s.SetInt("b", 8);
         },
         {{"b", 8}}},
        {"DeleteAll, flushed, sets",
         [](SettingsStore& s) {
             s.DeleteAll();
             ASSERT_TRUE(s.Flush());
             s.SetInt("a", 1);
         },
         {{"a", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            SettingsStore s(db_);
            Seed(s);
            ASSERT_TRUE(s.Flush());
            c.change(s);
            EXPECT_EQ(s.All(), c.expected);
            ASSERT_TRUE(s.Flush());
            EXPECT_FALSE(s.dirty());
        }
        EXPECT_EQ(Reopened(db_), c.expected);
    }
}

// Each store writes only the keys it changed, so two processes on one save keep each other's keys.
TEST_F(SettingsStoreFlushTest, TwoStoresOnOneDatabaseKeepEachOthersChanges) {
    {
        SettingsStore seed(db_);
        Seed(seed);
        ASSERT_TRUE(seed.Flush());
    }
    SettingsStore first(db_);
    SettingsStore second(db_);
    first.SetInt("first", 1);
    first.DeleteKey("b");
    second.SetInt("second", 2);
    second.SetInt("a", 10);
    ASSERT_TRUE(first.Flush());
    ASSERT_TRUE(second.Flush());
    EXPECT_EQ(Reopened(db_), (Entries{{"a", 10}, {"c", std::string("three")}, {"first", 1}, {"second", 2}}));
}

// A flush that cannot write keeps every change pending; once the cause is gone the next flush
// writes them, and the file ends up with the whole state.
TEST_F(SettingsStoreFlushTest, FailedFlushKeepsChangesForTheNextOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> breakIt;
        std::function<void(const fs::path&)> fixIt;
        bool lastSavedStateReadable;  // whether the old file can be read while it is broken
    };
    static rlimit savedLimit;
    const Case cases[] = {
        {"disk full",
         [](const fs::path&) {
             // Writes past the first byte of any file fail, as on a full disk.
             signal(SIGXFSZ, SIG_IGN);
             ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
             rlimit tiny = savedLimit;
             tiny.rlim_cur = 1;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
         },
         [](const fs::path&) {
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &savedLimit), 0);
             signal(SIGXFSZ, SIG_DFL);
         },
         true},
        {"file replaced by a directory",
         [](const fs::path& db) {
             fs::remove(db);
             fs::create_directory(db);
         },
         [](const fs::path& db) { fs::remove(db); }, false},
    };
    const Entries saved = {{"a", 1}, {"b", 2.5f}, {"c", std::string("three")}};
    const Entries pending = {{"a", 5}, {"c", std::string("three")}, {"d", std::string("new")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SettingsStore s(db_);
        Seed(s);
        ASSERT_TRUE(s.Flush());
        s.SetInt("a", 5);
        s.DeleteKey("b");
        s.SetString("d", "new");

        c.breakIt(db_);
        const bool first = s.Flush();
        const bool second = s.Flush();  // a retry while still broken fails too
        c.fixIt(db_);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_TRUE(s.dirty());
        EXPECT_FALSE(s.lastError().empty());
        EXPECT_EQ(s.All(), pending);
        if (c.lastSavedStateReadable) {
            EXPECT_EQ(Reopened(db_), saved);
        }

        EXPECT_TRUE(s.Flush()) << s.lastError();
        EXPECT_FALSE(s.dirty());
        EXPECT_EQ(Reopened(db_), pending);
        // Later flushes carry on writing only changes to the same file.
        s.SetInt("e", 6);
        EXPECT_TRUE(s.Flush()) << s.lastError();
        Entries withE = pending;
        withE.push_back({"e", 6});
        EXPECT_EQ(Reopened(db_), withE);
    }
}

}  // namespace
