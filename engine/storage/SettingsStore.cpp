#include "engine/storage/SettingsStore.h"

#include <fmt/core.h>
#include <fmt/std.h>
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')),"
    " value"  // no declared type: no affinity, so values are stored exactly as bound
    ") WITHOUT ROWID";

// Long enough to ride out a checkpoint by another connection, short enough not to hang a frame forever.
constexpr int kBusyTimeoutMs = 1000;

// Side files SQLite keeps next to the database; they belong to it and travel with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

struct SqlError {
    int rc = SQLITE_OK;
    std::string message;
    // The file's content cannot be used as our settings database (as opposed to the file being
    // unavailable for now). Only this justifies moving the file aside.
    bool unreadable = false;
    explicit operator bool() const { return rc != SQLITE_OK; }
};

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// A readable SQLite file whose settings table is not ours (other columns, bad rows).
SqlError AsForeignShape(SqlError e) {
    int primary = e.rc & 0xff;
    if (primary == SQLITE_ERROR || primary == SQLITE_MISMATCH || primary == SQLITE_CONSTRAINT)
        e.unreadable = true;
    return e;
}

SqlError ErrorOf(sqlite3* db, int rc, std::string_view what) {
    return {rc, fmt::format("{}: {} ({})", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc)};
}

SqlError Exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return {};
    SqlError e{rc, fmt::format("{}: {} ({})", sql, msg ? msg : sqlite3_errstr(rc), rc)};
    sqlite3_free(msg);
    return e;
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

// Runs `sql` and keeps the first column of its first row (a pragma's answer).
SqlError ExecText(sqlite3* db, const char* sql, std::string& answer) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return ErrorOf(db, rc, sql);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (answer.empty()) answer = ColumnText(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return ErrorOf(db, rc, sql);
    return {};
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

}  // namespace

struct SettingsStore::Impl {
    struct Slot {
        Value value;
        bool dirty = false;  // changed since the last successful flush
    };
    // Transparent comparison: lookups by string_view build no string.
    using Values = std::map<std::string, Slot, std::less<>>;
    Values values;
    // The dirty slots, each once: a flush visits what changed, not every stored key.
    std::vector<Values::iterator> pending;
    // Keys deleted since the last successful flush (never also in `values`).
    std::set<std::string, std::less<>> deleted;
    // DeleteAll since the last successful flush: the next one empties the table first.
    bool cleared = false;
    // The database file was moved or replaced while open: the next flush opens the path again and
    // writes the whole state there.
    bool reopen = false;
    bool readOnly = false;
    bool detached = false;  // Detach: nothing is written any more

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** st : {&upsert, &erase, &begin, &commit, &rollback}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens (or creates) the database and, when `load`, loads it into `values`.
    SqlError Open(const std::filesystem::path& path, bool load = true) {
        SqlError e = OpenSteps(path, load);
        if (IsDamage(e.rc)) e.unreadable = true;
        return e;
    }

    SqlError OpenSteps(const std::filesystem::path& path, bool load) {
        int rc = readOnly ? OpenForReading(path)
                          : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return ErrorOf(db, rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        // Everything is checked and read before the first write, so a file that turns out not to be
        // ours is moved aside exactly as it was found.
        if (auto e = QuickCheck()) return e;
        bool hasTable = false;
        if (auto e = FindTable(hasTable)) return AsForeignShape(std::move(e));
        if (hasTable && load) {
            if (auto e = Load()) return AsForeignShape(std::move(e));
        }
        if (readOnly) return {};

        // WAL with NORMAL sync: a commit is in the log once Flush returns, so a killed or crashed
        // program keeps it, and a kill at any point leaves either the previous or the new state. Only
        // a power cut can lose the flushes since the last checkpoint (never tear one); the log is
        // synced at checkpoints and when the store closes. An fsync per flush cost ten times the
        // rest of a one-key flush. Where WAL is unavailable the rollback journal needs FULL sync
        // for the same guarantee.
        std::string mode;
        if (auto e = ExecText(db, "PRAGMA journal_mode=WAL", mode)) return e;
        if (auto e = Exec(db, mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL")) return e;
        // The table's type CHECK guards against other writers; ours binds one of the three names. SQLite
        // checks that IN list through a temporary table per written row, which cost tens of
        // microseconds a key.
        if (auto e = Exec(db, "PRAGMA ignore_check_constraints=ON")) return e;
        if (auto e = Exec(db, kSchema)) return AsForeignShape(std::move(e));
        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&upsert,
             "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
             " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&erase, "DELETE FROM settings WHERE key = ?1"},
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
        };
        for (auto [st, sql] : statements) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
            if (rc != SQLITE_OK) return ErrorOf(db, rc, fmt::format("prepare {:?}", sql));
        }
        return {};
    }

    // A reader of a database in WAL mode makes its side files when they are missing. Without a
    // write-ahead log the file holds every commit, so it is read as it is and nothing is created.
    int OpenForReading(const std::filesystem::path& path) {
        std::error_code ec;
        if (std::filesystem::exists(WithSuffix(path, "-wal"), ec))
            return sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string uri = "file:";
        for (unsigned char c : std::filesystem::absolute(path, ec).string()) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
                uri += static_cast<char>(c);
            else
                uri += fmt::format("%{:02X}", c);
        }
        uri += "?immutable=1";
        return sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }

    // Whether flushes can reach a database: one is open, or the open one was lost and is to be
    // opened again. A database that could not be opened at the start is never written.
    bool Writable() const { return !readOnly && !detached && (db || reopen); }

    // Whether the file at the path is no longer the one this connection writes to.
    bool FileMoved() {
        int moved = 0;
        return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
    }

    // Everything in memory is written again on the next flush, onto an emptied table.
    void RewriteAll() {
        cleared = true;
        deleted.clear();
        pending.clear();
        for (auto it = values.begin(); it != values.end(); ++it) {
            it->second.dirty = true;
            pending.push_back(it);
        }
    }

    SqlError QuickCheck() {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) return ErrorOf(db, rc, "quick_check");
        std::string problems;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string line = ColumnText(st, 0);
            if (line != "ok") problems += (problems.empty() ? "" : "; ") + line;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return ErrorOf(db, rc, "quick_check");
        if (!problems.empty()) return {SQLITE_CORRUPT, "integrity check failed: " + problems};
        return {};
    }

    // Whether our table exists; another kind of object under its name makes the file foreign.
    SqlError FindTable(bool& found) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'settings'", -1, &st,
                                    nullptr);
        if (rc != SQLITE_OK) return ErrorOf(db, rc, "read schema");
        SqlError bad;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string type = ColumnText(st, 0);
            if (type == "table")
                found = true;
            else
                bad = {SQLITE_ERROR, fmt::format("\"settings\" is a {}, not a table", type)};
        }
        sqlite3_finalize(st);
        if (bad) return bad;
        if (rc != SQLITE_DONE) return ErrorOf(db, rc, "read schema");
        return {};
    }

    SqlError Load() {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &st, nullptr);
        if (rc != SQLITE_OK) return ErrorOf(db, rc, "read settings");
        std::map<std::string, Slot, std::less<>> loaded;
        SqlError bad;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key = ColumnText(st, 0);
            std::string type = ColumnText(st, 1);
            int storage = sqlite3_column_type(st, 2);
            if (type == "int" && storage == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(st, 2);
                if (v < INT_MIN || v > INT_MAX) {
                    bad = {SQLITE_MISMATCH, fmt::format("int value of key {:?} out of range", key)};
                    break;
                }
                loaded.emplace(std::move(key), Slot{static_cast<int>(v)});
            } else if (type == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_NULL)) {
                // SQLite stores a NaN as NULL.
                const double d = storage == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                        : sqlite3_column_double(st, 2);
                // Beyond the single range the value would read as an infinity: not one of ours.
                if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
                    bad = {SQLITE_MISMATCH, fmt::format("float value of key {:?} out of range", key)};
                    break;
                }
                loaded.emplace(std::move(key), Slot{static_cast<float>(d)});
            } else if (type == "text" && storage == SQLITE_TEXT) {
                loaded.emplace(std::move(key), Slot{ColumnText(st, 2)});
            } else {
                bad = {SQLITE_MISMATCH,
                       fmt::format("key {:?} has type {:?} but holds a value of another kind", key, type)};
                break;
            }
        }
        sqlite3_finalize(st);
        if (bad) return bad;
        if (rc != SQLITE_DONE) return ErrorOf(db, rc, "read settings");
        values = std::move(loaded);
        return {};
    }

    // Writes what changed since the last successful flush in one transaction. Only after it commits
    // are the changes marked written, so a failure leaves all of them pending.
    SqlError Write() {
        if (auto e = Step(begin, "begin")) return e;
        SqlError e;
        if (cleared) e = Exec(db, "DELETE FROM settings");
        for (auto it = deleted.begin(); !e && it != deleted.end(); ++it) e = DeleteOne(*it);
        for (auto it = pending.begin(); !e && it != pending.end(); ++it) e = UpsertOne((*it)->first, (*it)->second.value);
        if (!e) e = Step(commit, "commit");
        if (e) {
            // A failed COMMIT may leave the transaction open; roll back so the file keeps the last state.
            if (!sqlite3_get_autocommit(db)) Step(rollback, "rollback");
            return e;
        }
        for (auto it : pending) it->second.dirty = false;
        pending.clear();
        deleted.clear();
        cleared = false;
        return {};
    }

    SqlError Step(sqlite3_stmt* st, std::string_view what) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) return ErrorOf(db, rc, what);
        return {};
    }

    SqlError DeleteOne(const std::string& key) {
        sqlite3_bind_text64(erase, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        int rc = sqlite3_step(erase);
        sqlite3_reset(erase);
        sqlite3_clear_bindings(erase);
        if (rc != SQLITE_DONE) return ErrorOf(db, rc, fmt::format("delete key {:?}", key));
        return {};
    }

    SqlError UpsertOne(const std::string& key, const Value& value) {
        sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (auto* i = std::get_if<int>(&value)) {
            sqlite3_bind_text(upsert, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int64(upsert, 3, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(upsert, 2, "float", -1, SQLITE_STATIC);
            sqlite3_bind_double(upsert, 3, *f);
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 2, "text", -1, SQLITE_STATIC);
            sqlite3_bind_text64(upsert, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) return ErrorOf(db, rc, fmt::format("write key {:?}", key));
        return {};
    }

    // The slot for `key`, created when missing; its key string is built only then (or taken back
    // from `deleted`). The slot is marked changed.
    Slot& Touch(std::string_view key) {
        auto it = values.lower_bound(key);
        if (it == values.end() || it->first != key) {
            std::string owned;
            if (auto d = deleted.find(key); d != deleted.end())
                owned = std::move(deleted.extract(d).value());
            else
                owned = std::string(key);
            it = values.emplace_hint(it, std::move(owned), Slot{});
        }
        if (!it->second.dirty) {
            it->second.dirty = true;
            pending.push_back(it);
        }
        return it->second;
    }
};

namespace {

// Moves the database (and its side files) to the first free "<name>.corrupt-<n>". Returns the new
// path, or an empty path when it could not be moved (then nothing was touched).
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = WithSuffix(path, fmt::format(".corrupt-{}", n));
        bool taken = fs::exists(aside, ec);
        for (const char* s : kSideSuffixes) taken = taken || fs::exists(WithSuffix(aside, s), ec);
        if (taken) continue;
        fs::rename(path, aside, ec);
        if (ec) {
            why = ec.message();
            return {};
        }
        for (const char* s : kSideSuffixes) {
            fs::path side = WithSuffix(path, s);
            if (fs::exists(side, ec)) {
                fs::rename(side, WithSuffix(aside, s), ec);
                if (ec)
                    fmt::print(stderr, "SettingsStore: could not move {} aside: {}\n", side, ec.message());
            }
        }
        return aside;
    }
    why = "no free name to move it to";
    return {};
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path databasePath, Access access)
    : impl_(new Impl), path_(std::move(databasePath)) {
    if (path_.empty()) return;

    if (access == Access::ReadOnly) {
        impl_->readOnly = true;
        if (SqlError e = impl_->Open(path_)) {
            impl_->Close();
            impl_->values.clear();
            lastError_ = fmt::format("settings database {} could not be read: {}", path_, e.message);
        }
        return;
    }

    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);

    SqlError e = impl_->Open(path_);
    if (!e) return;
    impl_->Close();
    impl_->values.clear();

    if (!e.unreadable) {
        lastError_ = fmt::format("settings database {} could not be opened: {}", path_, e.message);
        fmt::print(stderr, "SettingsStore: {}; running in memory only, the file is left as it is\n",
                   lastError_);
        return;
    }

    std::string why;
    std::filesystem::path aside = MoveAside(path_, why);
    if (aside.empty()) {
        lastError_ = fmt::format("settings database {} is unreadable ({}) and could not be moved aside: {}",
                                 path_, e.message, why);
        fmt::print(stderr, "SettingsStore: {}; running in memory only\n", lastError_);
        return;
    }
    lastError_ = fmt::format("settings database {} was unreadable ({}); kept as {}, starting fresh", path_,
                             e.message, aside);
    fmt::print(stderr, "SettingsStore: {}\n", lastError_);

    if (SqlError fresh = impl_->Open(path_)) {
        impl_->Close();
        impl_->values.clear();
        lastError_ += fmt::format("; the fresh database failed too: {}", fresh.message);
        fmt::print(stderr, "SettingsStore: fresh database {} failed: {}; running in memory only\n", path_,
                   fresh.message);
    }
}

SettingsStore::~SettingsStore() {
    // Like the platform store, unsaved changes are written when the program closes normally.
    if (dirty_ && impl_->Writable()) Flush();
    delete impl_;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second.value);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    impl_->Touch(key).value = value;
    dirty_ = true;
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    impl_->Touch(key).value = value;
    dirty_ = true;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Value& v = impl_->Touch(key).value;
    if (auto* text = std::get_if<std::string>(&v))
        text->assign(value);  // reuses the old text's buffer
    else
        v.emplace<std::string>(value);
    dirty_ = true;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return impl_->values.find(key) != impl_->values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return;
    if (it->second.dirty) std::erase(impl_->pending, it);
    auto node = impl_->values.extract(it);
    // After a DeleteAll the table is emptied anyway; without a database there is nothing to delete.
    if (!impl_->cleared && impl_->Writable()) impl_->deleted.insert(std::move(node.key()));
    dirty_ = true;
}

void SettingsStore::DeleteAll() {
    if (impl_->values.empty() && impl_->deleted.empty()) return;
    impl_->values.clear();
    impl_->pending.clear();
    impl_->deleted.clear();
    impl_->cleared = true;
    dirty_ = true;
}

std::optional<SettingsStore::Value> SettingsStore::Get(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return it->second.value;
}

bool SettingsStore::canSave() const {
    return !path_.empty() && impl_->Writable();
}

void SettingsStore::Detach() {
    impl_->Close();
    impl_->detached = true;
}

bool SettingsStore::Flush() {
    if (path_.empty()) {
        dirty_ = false;  // an in-memory store has nowhere else to go
        return true;
    }
    if (impl_->detached) return false;
    if (impl_->readOnly) {
        fmt::print(stderr, "SettingsStore: {} was opened for reading only; nothing is saved\n", path_);
        return false;
    }
    if (!impl_->Writable()) {
        fmt::print(stderr, "SettingsStore: settings not saved to {}: the database is unavailable ({})\n",
                   path_, lastError_);
        return false;
    }
    if (!dirty_) return true;
    if (impl_->db && impl_->FileMoved()) {
        // Writing on would only reach the old file; the state goes to whatever is at the path now.
        fmt::print(stderr, "SettingsStore: {} was moved or replaced while open; saving everything there anew\n",
                   path_);
        impl_->Close();
        impl_->reopen = true;
        impl_->RewriteAll();
    }
    if (!impl_->db) {
        if (SqlError e = impl_->Open(path_, /*load=*/false)) {
            impl_->Close();
            lastError_ = fmt::format("saving settings to {} failed: the database could not be opened again: {}",
                                     path_, e.message);
            fmt::print(stderr, "SettingsStore: {}; the changes stay pending\n", lastError_);
            return false;
        }
        impl_->reopen = false;
    }
    if (SqlError e = impl_->Write()) {
        lastError_ = fmt::format("saving settings to {} failed: {}", path_, e.message);
        fmt::print(stderr, "SettingsStore: {}; the last saved state is kept and the changes stay pending\n",
                   lastError_);
        return false;
    }
    dirty_ = false;
    return true;
}

std::vector<SettingsStore::Entry> SettingsStore::All() const {
    std::vector<Entry> out;
    out.reserve(impl_->values.size());
    for (const auto& [k, slot] : impl_->values) out.push_back({k, slot.value});
    return out;
}

namespace {

// The stored settings of one engine context.
struct PrefsModule {
    std::atomic<SettingsStore*> given{nullptr};
    std::mutex mutex;
    std::unique_ptr<SettingsStore> owned;
};

PrefsModule& Module() {
    return EngineContext::Get().Module<PrefsModule>();
}

}  // namespace

SettingsStore& Prefs::Get() {
    PrefsModule& m = Module();
    if (SettingsStore* s = m.given.load(std::memory_order_acquire)) return *s;
    std::lock_guard lock(m.mutex);
    if (!m.owned) m.owned = std::make_unique<SettingsStore>();
    return *m.owned;
}

void Prefs::Set(SettingsStore* store) {
    Module().given.store(store, std::memory_order_release);
}

SettingsStore& Prefs::Adopt(std::unique_ptr<SettingsStore> store) {
    PrefsModule& m = Module();
    std::unique_ptr<SettingsStore> previous;
    {
        std::lock_guard lock(m.mutex);
        if (!store) store = std::make_unique<SettingsStore>();
        previous = std::move(m.owned);
        m.owned = std::move(store);
        m.given.store(nullptr, std::memory_order_release);
    }
    return *m.owned;
}

}  // namespace zumbra
