// What `zumbra` does to a player's save when its input is bad, when the save cannot be used, and
// when a second program wants the same save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/zumbra/Commands.h"
#include "apps/zumbra/GameSession.h"
#include "engine/storage/DataFolderLock.h"

// Checks that a save survives refused input, that an unusable save is reported, and that two
// programs cannot hold one save. Each test works in a folder of its own and makes a real save
// there with a short sim run. Most commands are called inside the test process; a child process is
// started where a resource limit, an environment or a truly separate program is needed. Whether a
// save was touched is decided by comparing the bytes of its database before and after. The list
// declared here is the environment handed on to those children.
extern char** environ;

namespace save_safety {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, so
// comparisons make sense only for a file known to exist, which MakeSave checks.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder name joins the process id and the test's name, so tests run in parallel do not share
// a folder.
class SaveSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zumbra-save-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers of an earlier run under the same name
        // are cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code these calls report failure instead of throwing, so cleaning up cannot
        // fail a test. Deleting a file needs rights on its folder, not on the file, which is why a
        // save without permissions can still be removed.
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is handed to a command.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Runs `zumbra` in this process: exit code and what it wrote to stderr.
    static std::pair<int, std::string> Run(const std::vector<std::string>& args) {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // Stdout is captured only to keep it out of the test log and is then dropped. A test that
        // needs it calls Main itself with its own capture.
        const int code = zumbra::app::Main(args);
        ::testing::internal::GetCapturedStdout();
        return {code, ::testing::internal::GetCapturedStderr()};
    }
    // A save made by a sim run that bought nothing yet: Level 2, LevelId 0.
    fs::path MakeSave(const std::string& name) {
        const fs::path data = dir / name;
        // The prefs file lies beside the data folder, not in it, so the folder holds only what the
        // program put there.
        const auto prefs = Write(name + "-prefs.json", R"({"Level": 2})");
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a path.
        EXPECT_EQ(Run({"sim", "--data-dir", data.string(), "--prefs", prefs, "--frames", "2"}).first, 0);
        EXPECT_TRUE(fs::exists(data / "settings.db"));
        return data;
    }
    fs::path dir;
};

// The built zumbra run as a process of its own.
struct Outcome {
    // Stays -1 when the pipes or the fork fail, and is -1 after a timeout. Otherwise it is the
    // exit code, or 128 plus the number of the signal that ended the child.
    int code = -1;
    std::string out, err;
};

struct ProcessOptions {
    std::vector<std::string> env;         // NAME=value, added to this process's environment
    std::optional<rlim_t> fileSizeLimit;  // bytes a file may grow to (a disk that is full)
    // Time from the start until the child must have closed both its streams; after it the child is
    // killed.
    std::chrono::seconds timeout{120};
};

// Starts the program with fork and execve, collects both streams through pipes until each one is
// closed or the time is up, then waits for the child. Arguments and environment are laid out
// before the fork, so the child has no memory to allocate before execve.
Outcome RunProcess(std::vector<std::string> args, const ProcessOptions& options = {}) {
    args.insert(args.begin(), std::string(ZUMBRA_BINARY_DIR) + "/apps/zumbra/zumbra");
    std::vector<std::string> env = options.env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);  // the first of a name wins
    std::vector<char*> argv, envp;
    // These pointers lead into the strings of args and env, so neither vector may change from here
    // until the child has started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Pipes, not files: a file size limit of the child must not cut its messages.
    int out[2], err[2];
    // The flag closes the pipe ends themselves at execve. The copies made by dup2 do not carry it,
    // so the new program keeps just its stdout and stderr.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    // In the child, `_exit` leaves without running the test program's exit handlers or flushing
    // its buffers a second time. It is reached only if execve fails, and 127 then tells that the
    // program could not be run.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // An ignored signal and a resource limit both last through execve, so they can be set here
        // for the program. With the signal ignored, a write past the limit returns an error that
        // the game can report.
        if (options.fileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
            rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Outcome result;
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    // A steady clock, so a change of the system time neither shortens nor extends the wait.
    const auto until = std::chrono::steady_clock::now() + options.timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    // Counts the streams not yet at their end. The parent has closed its own write ends above; if
    // it kept them, a read would never report the end and the loop would always run into the
    // timeout.
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < until) {
        // Waits at most 100 ms at a time, so the time limit is checked even when the child is
        // silent. An interrupted poll is simply tried again.
        if (::poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed stream has fd -1, which poll skips. POLLHUP counts too, because a pipe
            // whose writer has gone may report only that, and the read is needed to see the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            // One read per stream and round; what does not fit the buffer is reported again by the
            // next poll. Taking both in turn keeps the child from blocking on a full pipe while
            // the parent waits on the other.
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                texts[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Streams still open here mean the time ran out. The child is killed before the wait below,
    // which would otherwise last as long as the child does.
    if (open > 0) ::kill(pid, SIGKILL);
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A timeout is told apart from other deaths: the kill sent above gives -1, while a child that
    // crashed with signal 11 gives 128 + 11 = 139.
    result.code = open > 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TEST_F(SaveSafety, ARefusedRunLeavesTheSaveByteForByteAsItWas) {
    const fs::path data = MakeSave("data");
    const std::string before = ReadBytes(data / "settings.db");
    const auto good = Write("good.json", R"({"Level": 5, "LevelId": 1})");
    // The good key comes before the bad one, so this shows that the whole file is checked before a
    // value of it is stored.
    const auto laterBad = Write("later.json", R"({"Level": 5, "Zoo": [1]})");
    // This number is 2^64 - 2^31. Cut down to 32 bits it would become -2147483648, a legal int, so
    // the range has to be checked before the conversion.
    const auto wrapped = Write("wrapped.json", R"({"Level": 18446744071562067968})");
    // One below the smallest int, -2147483648.
    const auto belowInt = Write("below.json", R"({"Level": -2147483649})");
    // A float ends near 3.4e38, so 1e39 is a fine double that would turn into infinity.
    const auto hugeFloat = Write("huge.json", R"({"w:2:checkpoint:x": 1e39})");
    const auto badRemote = Write("remote.json", R"({"BEE_SPEED": 20})");
    const auto hugeStick = Write("stick.json", R"([{"frames": 5, "joystick": [1e39, 0]}])");
    const std::string d = data.string();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"sim", "--data-dir", d, "--prefs", laterBad}, "\"Zoo\" must be an integer, a number or a text"},
        {{"sim", "--data-dir", d, "--prefs", wrapped}, "\"Level\" does not fit an int"},
        {{"sim", "--data-dir", d, "--prefs", belowInt}, "\"Level\" does not fit an int"},
        {{"sim", "--data-dir", d, "--prefs", hugeFloat}, "does not fit a float"},
        {{"sim", "--data-dir", d, "--prefs", good, "--remote", badRemote}, "\"BEE_SPEED\" is not a string"},
        {{"sim", "--data-dir", d, "--prefs", good, "--world", "Nope"}, "no world \"Nope\""},
        {{"sim", "--data-dir", d, "--prefs", good, "--script", hugeStick}, "\"joystick\" must be [x, y]"},
        {{"sim", "--data-dir", d, "--prefs", good, "--frames", "-1"}, "--frames needs a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        // All cases run on the same folder and are compared with the same bytes.
        const auto [code, err] = Run(c.args);
        EXPECT_EQ(code, 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Compared inside EXPECT_TRUE so that a failure does not print two whole databases.
        EXPECT_TRUE(ReadBytes(data / "settings.db") == before) << "the save changed";
    }
    // Fixes the starting point: the folder is not there yet, so the check after the run speaks
    // about that run alone. Afterwards only the database must be absent.
    EXPECT_FALSE(fs::exists(dir / "fresh")) << "nor is a save made for a refused run";
    EXPECT_EQ(Run({"sim", "--data-dir", (dir / "fresh").string(), "--prefs", laterBad}).first, 2);
    EXPECT_FALSE(fs::exists(dir / "fresh" / "settings.db"));
}

TEST_F(SaveSafety, ASaveThatCannotBeUsedIsAnErrorTheUserSees) {
    const fs::path file = dir / "a-file";
    std::ofstream(file) << "not a folder";
    // A folder takes the place of the database file, so the name exists but cannot be opened as
    // one.
    fs::create_directories(dir / "folder-db" / "settings.db");
    fs::create_directories(dir / "dangling");
    // The folders leading to the link's target do not exist, so the database cannot be created
    // through the link either.
    fs::create_symlink(dir / "gone" / "away" / "settings.db", dir / "dangling" / "settings.db");
    const fs::path unreadable = MakeSave("unreadable");
    // Rights are taken away only after the save was made, since making it needs them.
    fs::permissions(unreadable / "settings.db", fs::perms::none);
    const struct {
        const char* name;
        fs::path data;
        const char* message;
    } cases[] = {
        {"the data folder is a file", file, "is not a folder"},
        {"settings.db is a folder", dir / "folder-db", "cannot use the save"},
        {"settings.db is a dangling link", dir / "dangling", "cannot use the save"},
        {"settings.db cannot be read", unreadable, "cannot use the save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.data == unreadable && ::geteuid() == 0) continue;  // permissions do not stop root
        // A command that plays and one that only writes a patch must refuse in the same way, so
        // the check of the save may not live in the game loop alone.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"sim", "--data-dir", c.data.string(), "--frames", "1"},
              {"config", "apply-patch", Write("patch.json", R"({"a": 1})"), "--data-dir", c.data.string()}}) {
            SCOPED_TRACE(args[0]);
            const auto [code, err] = Run(args);
            EXPECT_EQ(code, 2);
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
    // An empty folder name would mean the player's own save.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"sim", "--data-dir", ""},
                                                 {"config", "show", "--data-dir", ""},
                                                 {"prefs", "dump", "--data-dir", ""}}) {
        // The option has a value here, but an empty one, and gets a message of its own; a missing
        // value is answered differently.
        const auto [code, err] = Run(args);
        EXPECT_EQ(code, 2) << args[0];
        EXPECT_NE(err.find("--data-dir needs a folder, not an empty text"), std::string::npos) << err;
    }
}

TEST_F(SaveSafety, ADiskThatTakesNoMoreIsReportedWhenTheGameQuits) {
    const fs::path data = MakeSave("data");
    // Room for the database's shared-memory index (one 32 KiB region), none for a write of 256 KiB.
    ProcessOptions full;
    full.fileSizeLimit = 32768;
    // The text is 262144 bytes long, eight times the limit of 32768, so it cannot fit however the
    // database splits it up.
    const auto prefs =
        Write("prefs.json", R"({"Level": 7, "Notes": ")" + std::string(256 * 1024, 'n') + R"("})");
    // A child process is needed because the limit holds for a whole process and would hit the test
    // program too. The save itself was made before, without a limit.
    const Outcome o = RunProcess({"sim", "--data-dir", data.string(), "--prefs", prefs, "--frames", "2",
                                  "--snapshot", (dir / "snap.json").string()},
                                 full);
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_NE(o.err.find("the game was not saved"), std::string::npos) << o.err;
}

TEST_F(SaveSafety, ASecondProgramOnTheSameSaveIsRefused) {
    const fs::path data = MakeSave("data");
    const std::string before = ReadBytes(data / "settings.db");
    const auto patch = Write("patch.json", R"({"diagnostics": {"throwExceptions": true}})");
    {
        zumbra::app::SessionOptions o;
        o.dataDir = data;
        // Holds the save until the end of this block, so the programs started in the loop meet a
        // save that is in use.
        zumbra::app::GameSession running(o);  // a game on this save, in this process
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"sim", "--data-dir", data.string(), "--frames", "1"},
              {"config", "apply-patch", patch, "--data-dir", data.string()}}) {
            SCOPED_TRACE(args[0]);
            const Outcome second = RunProcess(args);
            EXPECT_EQ(second.code, 2) << second.err;
            EXPECT_NE(second.err.find("is in use by another zumbra"), std::string::npos) << second.err;
        }
        EXPECT_FALSE(fs::exists(data / "persistent" / "lastPatch.json")) << "the patch was not written";
        std::string error;
        // The hold is refused inside the same process as well, so the lock does not merely tell
        // processes apart.
        EXPECT_FALSE(zumbra::DataFolderLock::Acquire(data, &error)) << "nor a second hold in this process";
        // The session is given up before the block ends. After that the database must equal its
        // earlier bytes, and the next run must be able to take the folder.
        running.Abandon();
    }
    EXPECT_TRUE(ReadBytes(data / "settings.db") == before);
    const Outcome after = RunProcess(
        {"sim", "--data-dir", data.string(), "--frames", "1", "--snapshot", (dir / "snap.json").string()});
    EXPECT_EQ(after.code, 0) << "free again once the game ended: " << after.err;
}

TEST_F(SaveSafety, TheHeadlessGameNeverAnswersConsentInThePlayersSave) {
    const fs::path home = dir / "xdg";
    ProcessOptions headless;
    // These entries come before the inherited ones and win over them. The empty display names make
    // the run headless on a desktop too, and the data home keeps it away from the real save of
    // whoever runs the test.
    headless.env = {"XDG_DATA_HOME=" + home.string(), "DISPLAY=", "WAYLAND_DISPLAY="};
    const Outcome o = RunProcess({}, headless);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("your save is not touched"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("t=20s"), std::string::npos) << "it played: " << o.out;
    EXPECT_FALSE(fs::exists(home / "zumbra" / "settings.db")) << "the first windowed start still asks";
}

TEST_F(SaveSafety, PrefsDumpOnlyReads) {
    // A damaged store is reported and left where it is.
    fs::create_directories(dir / "damaged");
    // Blocks of the letter Z lack the header that SQLite expects, so this file is not a database.
    std::ofstream(dir / "damaged" / "settings.db", std::ios::binary) << std::string(8192, 'Z');
    const std::string damaged = ReadBytes(dir / "damaged" / "settings.db");
    const auto [code, err] = Run({"prefs", "dump", "--data-dir", (dir / "damaged").string()});
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    EXPECT_TRUE(ReadBytes(dir / "damaged" / "settings.db") == damaged);
    // A default-made iterator is the end, so the distance is the number of entries. It must be 1,
    // the damaged file itself, which also rules out journal or lock files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "damaged"), fs::directory_iterator()), 1)
        << "nothing moved aside, nothing created";

    // A text that is not UTF-8 is printed with its odd bytes escaped.
    const fs::path data = MakeSave("data");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &db), SQLITE_OK);
    // The bytes are b, e, FF and e. FF never occurs in UTF-8, so the dump has to write it as text:
    // the value becomes `be`, a backslash, `xFF` and `e`.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO settings VALUES ('Name', 'text', CAST(X'6265FF65' AS TEXT))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Read after the connection is closed, so that closing it cannot change the file between the
    // two comparisons.
    const std::string before = ReadBytes(data / "settings.db");
    ::testing::internal::CaptureStdout();
    // Main is called directly because Run drops stdout, and the dump is what is checked here.
    const int dumped = zumbra::app::Main({"prefs", "dump", "--data-dir", data.string()});
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(dumped, 0);
    EXPECT_EQ(json::parse(out)["Name"], "be\\xFFe");
    EXPECT_TRUE(ReadBytes(data / "settings.db") == before);
}

TEST_F(SaveSafety, RemoteValuesAtOrBelowZeroKeepTheAuthoredOnes) {
    // The balance is a JSON text inside a JSON string, hence the escaped quotes, while the speed
    // is a number written as text. Both are well formed, so only their values can be the reason to
    // turn them down.
    const auto remote =
        Write("remote.json", R"({"WORLD_ID_2_BALANCE": "{\"priceMultiplier\": -1}", "BEE_SPEED": "-3"})");
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(zumbra::app::Main({"balance", "--world", "World_C", "--remote", remote, "--levels", "1"}), 0);
    EXPECT_EQ(json::parse(::testing::internal::GetCapturedStdout())["priceMultiplier"], 1.0);

    // The stick is held fully towards +x for 30 frames, so the distance covered in x tells whether
    // a usable speed was applied.
    const auto script = Write("fly.json", R"([{"frames": 30, "joystick": [1, 0]}])");
    const auto snapshot = dir / "snap.json";
    ASSERT_EQ(Run({"sim", "--world", "World_C", "--remote", remote, "--script", script, "--snapshot",
                   snapshot.string()})
                  .first,
              0);
    std::ifstream in(snapshot);
    const json s = json::parse(in);
    EXPECT_GT(s["bee"]["x"].get<double>(), 1.0) << "the bee flies at its authored speed";
    for (const json& island : s["islands"]) {
        // Prices are checked on locked islands only; there a negative multiplier would show as a
        // price below zero.
        if (!island["locked"].get<bool>()) continue;
        EXPECT_GT(island["price"].get<int>(), 0) << island["name"];
    }
}

TEST_F(SaveSafety, AStoredCheckpointThatIsNoPositionLeavesTheBeeWhereTheWorldPutsIt) {
    const fs::path data = MakeSave("data");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &db), SQLITE_OK);
    // SQLite keeps a NaN as NULL; the store reads it back as NaN.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings VALUES ('w:2:checkpoint:x', 'float', NULL), "
                           "('w:2:checkpoint:z', 'float', 3.0), ('TotalUnlockedIslands', 'int', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto snapshot = dir / "snap.json";
    // ASSERT, because the checks below read the snapshot that this run writes.
    ASSERT_EQ(
        Run({"sim", "--data-dir", data.string(), "--frames", "2", "--snapshot", snapshot.string()}).first, 0);
    std::ifstream in(snapshot);
    const json s = json::parse(in);
    // The JSON library writes a NaN as null, so a NaN that reached the bee would show here as a
    // value that is not a number. z is checked as well, although its stored value is a valid 3.0.
    EXPECT_TRUE(s["bee"]["x"].is_number()) << s["bee"];
    EXPECT_TRUE(s["bee"]["z"].is_number()) << s["bee"];
}

}  // namespace save_safety
