#pragma once
// The platform's stored-settings store: int, float and text values by key.
// Values live in memory; Flush() writes them atomically to a SQLite database.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zumbra {

class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    enum class Access {
        ReadWrite,
        // Only reads: nothing on disk is created, changed or moved (a missing, unreadable or damaged
        // database gives an empty store and lastError()); every Flush fails.
        ReadOnly,
    };

    // An empty path keeps everything in memory (tests); otherwise the database is opened
    // (created when missing) and its last flushed state loaded. An unreadable database is moved
    // aside to "<name>.corrupt-<n>" and a fresh one started; a database that cannot be opened at all
    // is left alone and the store runs in memory. Either way lastError() says what happened.
    explicit SettingsStore(std::filesystem::path databasePath = {}, Access access = Access::ReadWrite);
    ~SettingsStore();  // flushes unsaved changes: a closing app keeps what it set
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A getter of the wrong type answers the default: a key reads only as the type it was set with.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::optional<Value> Get(std::string_view key) const;

    // Writes what changed since the last successful flush (set and deleted keys) to disk in one
    // transaction, so keys another process wrote meanwhile survive. False (and a log line) on
    // failure, including when the store has no database; the previous flushed state then stays
    // intact and the changes stay pending for the next flush. When the file was moved or replaced
    // while open, the next flush writes the whole state to whatever the path holds then.
    // Not thread-safe: use the store from the main thread.
    bool Flush();
    bool dirty() const { return dirty_; }
    // Whether flushes can reach a database file: false in memory, read-only, after Detach, and when
    // the database could not be opened (the store then keeps its values in memory only).
    bool canSave() const;
    // Lets go of the database without writing: what was not flushed yet stays in memory only, and
    // later flushes (the destructor's too) write nothing. For a run that is refused after the
    // store was opened, so it leaves the file as it found it.
    void Detach();

    std::vector<Entry> All() const;  // sorted by key
    const std::filesystem::path& path() const { return path_; }
    // Set when the database could not be opened or read (the store then runs in memory only, or on a
    // fresh database after moving the bad one aside), or when the last Flush failed.
    const std::string& lastError() const { return lastError_; }

private:
    struct Impl;
    Impl* impl_;
    std::filesystem::path path_;
    bool dirty_ = false;
    std::string lastError_;
};

// The store the running program uses (the game's "PlayerPrefs"): the current engine context's.
class Prefs {
public:
    // The context's store: the one it was given, else an in-memory store of its own.
    static SettingsStore& Get();
    // Makes the current context use `store`, which the caller owns (null: its own again).
    static void Set(SettingsStore* store);
    // Hands the store to the current context, which keeps it until it ends.
    static SettingsStore& Adopt(std::unique_ptr<SettingsStore> store);
};

}  // namespace zumbra
