#include "framework/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vornix {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("zumbra-atomicfile-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// Whatever waits under the temporary name (a file left by a crash, or a link to another file),
// the write goes to the target only, and a linked file is never touched.
TEST_F(AtomicFileTest, TemporaryNameTakenByAFileOrALinkNeverRedirectsTheWrite) {
    const fs::path victim = root / "victim.txt";
    std::ofstream(victim) << "keep me";
    const fs::path target = root / "lastCounterPatch.json";

    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "planted link" : "left-over file");
        fs::path temp = target;
        temp += ".tmp";
        fs::remove(temp);
        if (link) fs::create_symlink(victim, temp);
        else std::ofstream(temp) << "half a write";

        std::string error;
        ASSERT_TRUE(AtomicFile::Write(target, R"({"a": 1})", &error)) << error;
        EXPECT_EQ(AtomicFile::Read(target), R"({"a": 1})");
        EXPECT_EQ(AtomicFile::Read(victim), "keep me");
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
}

}  // namespace
}  // namespace vornix
