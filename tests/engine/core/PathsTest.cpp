/*
 * Checks which source wins when the data and content folders are looked up: an explicit override,
 * then the environment, then a default. The lookups read the environment afresh on each call, so
 * the tests change variables between calls. Overrides and variables outlast a test, so the fixture
 * undoes both.
 */
#include "engine/core/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using zumbra::Paths;

namespace {

// Saves an environment variable and puts it back afterwards.
class EnvGuard {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the guard; string
    // literals do. An empty optional means the variable was not set at all.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const fs::path& v) { setenv(name_, v.c_str(), 1); }
    void Unset() { unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zumbra-paths-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    // An empty path removes an override. No context belongs to these tests, so an override left
    // here would reach later ones.
    void TearDown() override {
        Paths::SetDataDir({});
        Paths::SetContentDir({});
        fs::remove_all(root_);
    }
    fs::path root_;
    // As members, the guards save the variables before SetUp and restore them after TearDown.
    EnvGuard home_{"HOME"}, xdg_{"XDG_DATA_HOME"}, content_{"ZUMBRA_CONTENT_DIR"};
};

TEST_F(PathsTest, DataDirPrefersOverrideThenXdgThenHomeAndCreatesIt) {
    home_.Set(root_ / "home");
    xdg_.Set(root_ / "xdg");
    Paths::SetDataDir(root_ / "override" / "deep");
    EXPECT_EQ(Paths::DataDir(), root_ / "override" / "deep");
    EXPECT_TRUE(fs::is_directory(root_ / "override" / "deep"));

    Paths::SetDataDir({});
    EXPECT_EQ(Paths::DataDir(), root_ / "xdg" / "zumbra");
    EXPECT_TRUE(fs::is_directory(root_ / "xdg" / "zumbra"));

    xdg_.Unset();
    EXPECT_EQ(Paths::DataDir(), root_ / "home" / ".local" / "share" / "zumbra");
    EXPECT_TRUE(fs::is_directory(root_ / "home" / ".local" / "share" / "zumbra"));

    xdg_.Set("relative/dir");  // not a valid XDG value
    EXPECT_EQ(Paths::DataDir(), root_ / "home" / ".local" / "share" / "zumbra");
}

TEST_F(PathsTest, ContentDirPrefersOverrideThenEnvironmentThenBuildTree) {
    content_.Unset();
    // The expected value is a macro set at build time that shares the variable's name; it is the
    // last resort.
    EXPECT_EQ(Paths::ContentDir(), fs::path(ZUMBRA_CONTENT_DIR));
    content_.Set(root_ / "env-content");
    EXPECT_EQ(Paths::ContentDir(), root_ / "env-content");
    Paths::SetContentDir(root_ / "cli-content");
    EXPECT_EQ(Paths::ContentDir(), root_ / "cli-content");
    Paths::SetContentDir({});
    EXPECT_EQ(Paths::ContentDir(), root_ / "env-content");
}

}  // namespace
