/*
 * Exercises SettingsStore from typed values in memory to its SQLite file, and Prefs, which hands
 * out the store in use. The usual pattern is to change a store inside a block, let it close, and
 * reopen the same path to see what was saved. Some tests open the database directly with SQLite to
 * hold a lock, inspect the table or damage the file. Others cover failed flushes, read-only access
 * and detached stores, where values can still change in memory but must not reach the disk.
 */
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>

namespace fs = std::filesystem;
using zumbra::Prefs;
using zumbra::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own fixture object, so the counter must be static to differ between
        // tests in a process; the process id separates test programs running at once.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("zumbra-settings-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // A process id can come round again, so a folder left by an earlier run is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = dir_ / "settings.db";
    }
    // Runs after the test body has ended, so stores local to the test have already closed and done
    // their last write.
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps the bytes exact, which the comparisons of moved files rely on.
    static std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteFile(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static void Sql(const fs::path& p, const char* sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT returns from this helper alone; the calling test carries on, though it
        // is marked as failed.
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir_;
    fs::path db_;
};

TEST_F(SettingsStoreTest, TypedValuesAnswerTheirOwnTypeAndDefaultsOtherwise) {
    SettingsStore s;
    s.SetInt("i", 7);
    s.SetFloat("f", 2.5f);
    s.SetString("t", "hello");

    // No value is converted on reading: the int 7 read as a float gives the default -1.5, not 7.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults used below: -1, -1.5f, "none".
    const Case cases[] = {
        {"i", 7, -1.5f, "none"},
        {"f", -1, 2.5f, "none"},
        {"t", -1, -1.5f, "hello"},
        {"missing", -1, -1.5f, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(s.GetFloat(c.key, -1.5f), c.asFloat);
        EXPECT_EQ(s.GetString(c.key, "none"), c.asString);
    }
    EXPECT_EQ(s.GetInt("missing"), 0);
    EXPECT_EQ(s.GetFloat("missing"), 0.0f);
    EXPECT_EQ(s.GetString("missing"), "");
}

TEST_F(SettingsStoreTest, SetReplacesValueAndTypeAndDeleteRemoves) {
    SettingsStore s;
    EXPECT_FALSE(s.dirty());
    s.SetInt("k", 1);
    EXPECT_TRUE(s.dirty());
    s.SetString("k", "now text");
    // The new text replaces the int altogether, so reading the key as an int falls back to 5.
    EXPECT_EQ(s.GetInt("k", 5), 5);
    EXPECT_EQ(s.GetString("k"), "now text");
    ASSERT_TRUE(s.Get("k").has_value());
    EXPECT_EQ(std::get<std::string>(*s.Get("k")), "now text");

    s.SetInt("other", 2);
    s.DeleteKey("k");
    // Deleting a key that does not exist is no error, as the empty lastError at the end confirms.
    s.DeleteKey("never there");
    EXPECT_FALSE(s.HasKey("k"));
    EXPECT_FALSE(s.Get("k").has_value());
    EXPECT_TRUE(s.HasKey("other"));

    s.DeleteAll();
    EXPECT_TRUE(s.All().empty());
    EXPECT_TRUE(s.lastError().empty());
}

TEST_F(SettingsStoreTest, FlushAndReopenKeepsEveryValueExactly) {
    // The length is given because a string built from the bare literal would stop at the embedded
    // zero byte, keeping just "a".
    const std::string withNul("a\0b", 3);
    {
        SettingsStore s(db_);
        ASSERT_TRUE(s.lastError().empty()) << s.lastError();
        s.SetInt("min", INT_MIN);
        s.SetInt("max", INT_MAX);
        s.SetFloat("tenth", 0.1f);
        s.SetFloat("big", std::numeric_limits<float>::max());
        s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        s.SetFloat("inf", -std::numeric_limits<float>::infinity());
        // SQLite stores a bound NaN as NULL, so a NaN is not kept by a plain round trip through a
        // real column.
        s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.SetString("empty", "");
        s.SetString("digits", "00123");  // must stay text, not become a number
        s.SetString("nul", withNul);
        s.SetString("unicode", "пчела 🐝");
        s.SetInt("gone", 3);
        s.DeleteKey("gone");
        ASSERT_TRUE(s.Flush());
        EXPECT_FALSE(s.dirty());
    }
    SettingsStore r(db_);
    ASSERT_TRUE(r.lastError().empty()) << r.lastError();
    EXPECT_FALSE(r.dirty());
    EXPECT_EQ(r.GetInt("min"), INT_MIN);
    EXPECT_EQ(r.GetInt("max"), INT_MAX);
    EXPECT_EQ(r.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(r.GetFloat("big"), std::numeric_limits<float>::max());
    EXPECT_EQ(r.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(r.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN compares unequal to itself, hence isnan; the default of 1 makes a missing value fail the
    // check.
    EXPECT_TRUE(std::isnan(r.GetFloat("nan", 1.0f)));
    EXPECT_TRUE(r.HasKey("empty"));
    // The default "x" tells a stored empty text apart from a missing key.
    EXPECT_EQ(r.GetString("empty", "x"), "");
    EXPECT_EQ(r.GetString("digits"), "00123");
    EXPECT_EQ(r.GetInt("digits", -1), -1);
    EXPECT_EQ(r.GetString("nul"), withNul);
    EXPECT_EQ(r.GetString("unicode"), "пчела 🐝");
    EXPECT_FALSE(r.HasKey("gone"));
    // Twelve keys were set and "gone" was deleted again, which leaves 11.
    EXPECT_EQ(r.All().size(), 11u);
}

TEST_F(SettingsStoreTest, KeysAndValuesWithSqlMetacharactersRoundTrip) {
    const std::string keys[] = {
        "it's",
        "\"quoted\"",
        "'; DROP TABLE settings; --",
        "a\"); DELETE FROM settings; --",
        "%_*?[]",
        "line\nbreak\ttab",
        "",
        std::string("nul\0key", 7),
        "Robert'); DROP TABLE Students;--",
    };
    {
        SettingsStore s(db_);
        int i = 0;
        for (const auto& k : keys) {
            // The key is repeated inside the value, so the special characters are tested in both
            // columns.
            s.SetString(k, "v:" + k);
            // The suffix keeps the int entry apart from the text entry; even the empty key gives
            // two distinct keys, "" and "#n".
            s.SetInt(k + "#n", i++);
        }
        ASSERT_TRUE(s.Flush());
    }
    SettingsStore r(db_);
    ASSERT_TRUE(r.lastError().empty()) << r.lastError();
    ASSERT_EQ(r.All().size(), std::size(keys) * 2);
    int i = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.GetString(k), "v:" + k);
        EXPECT_EQ(r.GetInt(k + "#n", -1), i++);
    }
    auto all = r.All();
    // The order is that of std::string comparison, by byte and not by any language's alphabet.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.key < b.key; }));
}

TEST_F(SettingsStoreTest, FlushWritesTheWholeStateIncludingDeletions) {
    {
        SettingsStore s(db_);
        for (int i = 0; i < 50; ++i) s.SetInt("k" + std::to_string(i), i);
        ASSERT_TRUE(s.Flush());
        // The 50 keys are already in the file, so the second flush has to remove their rows as
        // well as add one.
        s.DeleteAll();
        s.SetInt("only", 1);
        ASSERT_TRUE(s.Flush());
    }
    SettingsStore r(db_);
    ASSERT_EQ(r.All().size(), 1u);
    EXPECT_EQ(r.GetInt("only"), 1);
}

TEST_F(SettingsStoreTest, ClosingWritesUnflushedChanges) {
    {
        SettingsStore s(db_);
        s.SetInt("Sound", 0);
    }
    SettingsStore r(db_);
    // The default differs from the saved 0, so a lost write would show up as 1.
    EXPECT_EQ(r.GetInt("Sound", 1), 0);
}

TEST_F(SettingsStoreTest, FailedFlushReportsFalseAndKeepsTheLastSavedState) {
    SettingsStore s(db_);
    s.SetInt("v", 1);
    ASSERT_TRUE(s.Flush());

    // Another connection holds the write lock for longer than the store waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the store cannot
    // write while other connections can still read.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.SetInt("v", 2);
    EXPECT_FALSE(s.Flush());
    // The store stays dirty and keeps the new value in memory, which is what lets a later flush
    // save it.
    EXPECT_TRUE(s.dirty());
    EXPECT_FALSE(s.lastError().empty());
    EXPECT_EQ(s.GetInt("v"), 2);
    // Ending the transaction frees the lock that the later flush needs.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    {
        SettingsStore peek(db_);
        // The file still holds the last successful flush, not the 2 that is pending in the first
        // store.
        EXPECT_EQ(peek.GetInt("v"), 1);
    }
    EXPECT_TRUE(s.Flush());
    SettingsStore after(db_);
    EXPECT_EQ(after.GetInt("v"), 2);
}

TEST_F(SettingsStoreTest, TableKeepsTheTypeOfEachValue) {
    {
        SettingsStore s(db_);
        s.SetInt("i", 1);
        s.SetFloat("f", 1.0f);
        s.SetString("t", "1");
        ASSERT_TRUE(s.Flush());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Reads both the store's own type name and the storage class SQLite really used, so a silent
    // conversion of the value would show.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM settings ORDER BY key", -1, &st,
                                 nullptr),
              SQLITE_OK);
    std::string rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c)
            rows += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + " ";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Rows come in key order, f, i, t, with a space after each column. The float 1.0 stays real
    // and the text "1" stays text, though both look like the int.
    EXPECT_EQ(rows, "f float real i int integer t text text ");
}

// A bad database is kept under a new name and the store carries on with a fresh one.
TEST_F(SettingsStoreTest, UnreadableDatabaseIsMovedAsideAndAFreshOneStarted) {
    // The store closes when the lambda returns, so the caller can then alter the file with no
    // connection open on it.
    auto validDatabase = [&](int keys) {
        SettingsStore s(db_);
        for (int i = 0; i < keys; ++i) s.SetString("key" + std::to_string(i), std::string(40, 'x'));
        ASSERT_TRUE(s.Flush());
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"not a database", [&] { WriteFile(db_, std::string(8192, 'Z')); }},
        {"damaged page",
         [&] {
             validDatabase(400);
             std::string bytes = ReadFile(db_);
             // 400 values of 40 characters take 16,000 bytes, more than the 12,288 required here,
             // so the block spoiled below lies well inside the file.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites bytes 4096 to 8191 and leaves the header at the start intact, so the
             // file still looks like a database at first.
             for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             WriteFile(db_, bytes);
         }},
        {"truncated",
         [&] {
             validDatabase(400);
             // The header survives, but the pages it refers to beyond the first 4096 bytes are
             // gone.
             fs::resize_file(db_, 4096);
         }},
        {"foreign table", [&] { Sql(db_, "CREATE TABLE settings (a, b)"); }},
        {"view of that name", [&] { Sql(db_, "CREATE VIEW settings AS SELECT 1 AS key"); }},
        {"row of the wrong kind",
         [&] {
             validDatabase(1);
             // The row claims to be an int but holds text, so the fault lies in the content and
             // not in the file format.
             Sql(db_, "INSERT INTO settings VALUES ('x', 'int', 'not a number')");
         }},
        {"float beyond the single range",
         [&] {
             validDatabase(1);
             // 1e39 is a valid double, but the largest float is about 3.4e38.
             Sql(db_, "INSERT INTO settings VALUES ('x', 'float', 1e39)");
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(db_);
        c.spoil();
        const std::string original = ReadFile(db_);
        // Files moved aside by earlier cases stay in the folder, so the suffix goes up by one with
        // each case.
        const fs::path aside = db_.string() + ".corrupt-" + std::to_string(++n);
        {
            SettingsStore s(db_);
            EXPECT_NE(s.lastError().find("unreadable"), std::string::npos) << s.lastError();
            EXPECT_NE(s.lastError().find(aside.filename().string()), std::string::npos) << s.lastError();
            ASSERT_TRUE(fs::exists(aside));
            // Comparing inside EXPECT_TRUE keeps the raw bytes out of the failure message.
            EXPECT_TRUE(ReadFile(aside) == original) << "the moved file differs from the bad one";
            EXPECT_TRUE(s.All().empty());
            s.SetInt("after", n);
            EXPECT_TRUE(s.Flush());
        }
        SettingsStore r(db_);
        // The error belonged to the store that found the bad file; opening its replacement reports
        // nothing.
        EXPECT_TRUE(r.lastError().empty()) << r.lastError();
        EXPECT_EQ(r.GetInt("after"), n);
    }
}

TEST_F(SettingsStoreTest, DatabaseThatCannotBeOpenedIsLeftAloneAndStoreRunsInMemory) {
    fs::create_directories(db_);  // a folder where the file should be
    SettingsStore s(db_);
    EXPECT_FALSE(s.lastError().empty());
    s.SetInt("k", 4);
    EXPECT_EQ(s.GetInt("k"), 4);
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(fs::is_directory(db_));
    // A path that cannot be opened is not treated like an unreadable database, so nothing is
    // renamed.
    EXPECT_FALSE(fs::exists(db_.string() + ".corrupt-1"));
}

// Every entry in the folder with its bytes (a folder's are empty).
std::map<std::string, std::string> FolderFiles(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        // The entry is made before the check for a regular file, so a folder is listed too and its
        // disappearance would be noticed.
        std::string& bytes = out[e.path().filename().string()];
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

TEST_F(SettingsStoreTest, AReadOnlyStoreReadsAndNeverChangesTheFolder) {
    {
        SettingsStore s(db_);
        s.SetInt("Level", 4);
        s.SetString("Name", "bee");
        ASSERT_TRUE(s.Flush());
    }
    // The cases run in order on one folder: the first uses the save written above, the second
    // overwrites it and the third puts a folder there.
    const struct {
        const char* name;
        std::function<void()> make;
        bool readable;
    } cases[] = {
        {"a closed save", [] {}, true},
        {"not a database", [&] { WriteFile(db_, std::string(8192, 'Z')); }, false},
        {"a folder in its place",
         [&] {
             fs::remove(db_);
             fs::create_directories(db_);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const auto before = FolderFiles(dir_);
        {
            SettingsStore r(db_, SettingsStore::Access::ReadOnly);
            EXPECT_EQ(r.lastError().empty(), c.readable) << r.lastError();
            // An unreadable save leaves the store empty, so Level reads as the default 0 in place
            // of 4.
            EXPECT_EQ(r.GetInt("Level"), c.readable ? 4 : 0);
            EXPECT_FALSE(r.canSave());
            r.SetInt("Level", 9);
            EXPECT_FALSE(r.Flush());
        }
        // Compared after the store has closed, so a write from its destructor would be caught too.
        EXPECT_EQ(FolderFiles(dir_), before) << "no side files, no move aside, no write";
    }
}

TEST_F(SettingsStoreTest, ADetachedStoreWritesNothingMore) {
    {
        SettingsStore s(db_);
        s.SetInt("Level", 4);
        ASSERT_TRUE(s.Flush());
        EXPECT_TRUE(s.canSave());
        s.SetInt("Level", 5);
        // Level 5 is still unsaved here; without this call, closing the store would write it.
        s.Detach();
        EXPECT_FALSE(s.canSave());
        EXPECT_EQ(s.GetInt("Level"), 5) << "kept in memory";
        EXPECT_FALSE(s.Flush());
    }  // nor does the destructor
    SettingsStore r(db_);
    EXPECT_EQ(r.GetInt("Level"), 4);
}

TEST_F(SettingsStoreTest, PrefsIsTheStoreSetOrAnInternalOne) {
    SettingsStore& fallback = Prefs::Get();
    EXPECT_TRUE(fallback.path().empty());
    fallback.SetInt("prefs-test", 1);
    // A store without a path has nothing to write, yet its flush reports success, unlike that of a
    // detached store.
    EXPECT_TRUE(fallback.Flush());

    SettingsStore mine(db_);
    Prefs::Set(&mine);
    EXPECT_EQ(&Prefs::Get(), &mine);
    EXPECT_FALSE(Prefs::Get().HasKey("prefs-test"));
    // Prefs refers to the caller's store itself, so it is reset while that store still exists.
    Prefs::Set(nullptr);
    EXPECT_EQ(&Prefs::Get(), &fallback);
    EXPECT_EQ(Prefs::Get().GetInt("prefs-test"), 1);
    // The internal store outlives this test, so the key is removed to keep it from other tests in
    // the same process.
    fallback.DeleteKey("prefs-test");
}

}  // namespace
