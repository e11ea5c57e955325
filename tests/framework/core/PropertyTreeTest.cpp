/*
 * Parses small JSON texts into a PropertyTree and checks how a path is looked up, which failed
 * lookups are logged, and which texts the parser refuses. A LogCapture counts the warnings, so the
 * tests also pin which misses stay silent.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/LogCapture.h"
#include "framework/core/PropertyTree.h"

namespace vornix {
namespace {

using testing::LogCapture;

PropertyTree Tree(const char* text) {
    return PropertyTree(std::make_shared<const nlohmann::ordered_json>(ParseJsonText(text)));
}

TEST(PropertyTree, DottedKeysAreWholeKeysAndSlashesWalkObjects) {
    auto tree = Tree(R"({"CrossPromo": {"a": 1}, "CrossPromo.Quenta": {"url": "u", "deep": {"x": true}},
                         "a/b": {"literal": 1}, "a": {"b": {"nested": 2}}, "list": [1, 2], "n": null})");
    EXPECT_TRUE(tree.ContainsPropertyTreeKey("CrossPromo.Quenta"));
    EXPECT_EQ(tree.GetProperty("CrossPromo.Quenta/url")->text, "u");
    EXPECT_EQ(tree.GetProperty("CrossPromo.Quenta/deep/x")->kind, JsonKind::Boolean);
    EXPECT_TRUE(tree.GetPropertyTree("a/b")->ContainsPropertyKey("literal"))
        << "the whole path is a key first";
    EXPECT_TRUE(tree.ContainsContainerKey("list"));
    EXPECT_TRUE(tree.ContainsPropertyKey("n"));
    EXPECT_EQ(tree.GetProperty("n")->kind, JsonKind::Null);
    // Only keys whose value is an object are listed, in document order because ordered_json keeps
    // insertion order; the array and the null are left out.
    EXPECT_EQ(tree.PropertyTreeKeys(),
              (std::vector<std::string>{"CrossPromo", "CrossPromo.Quenta", "a/b", "a"}));
    EXPECT_FALSE(tree.ContainsPropertyTreeKey("CrossPromo/Quenta"));
}

TEST(PropertyTree, UnresolvablePathsWarnAndYieldNothing) {
    auto tree = Tree(R"({"a": {"b": 1}})");
    LogCapture capture;
    EXPECT_FALSE(tree.GetProperty("a/c"));
    // Here a/b is the number 1, so the walk has nothing to descend into for c.
    EXPECT_FALSE(tree.GetPropertyTree("a/b/c"));
    EXPECT_FALSE(tree.GetProperty("missing"));
    EXPECT_EQ(capture.Count("Requested path a/c cannot be resolved in property tree "), 1);
    EXPECT_EQ(capture.Count("Requested path a/b/c cannot be resolved in property tree "), 1);
    EXPECT_EQ(capture.Lines().size(), 2u) << "a plain missing key is no warning";
}

TEST(PropertyTree, ParsingRefusesDeepNesting) {
    // Sixty levels parse and 100000 end in an exception instead of exhausting the stack; the exact
    // limit in between is not pinned.
    EXPECT_NO_THROW(ParseJsonText(std::string(60, '[') + std::string(60, ']')));
    EXPECT_THROW(ParseJsonText(std::string(100000, '[') + std::string(100000, ']')), std::exception);
    EXPECT_THROW(ParseJsonText("{\"a\": "), std::exception);
}

}  // namespace
}  // namespace vornix
