/*
 * Checks how a caller's function signature becomes a list of log categories. Signature strings are
 * split into name parts first, then joined into dotted prefixes. The small types below supply real
 * signatures: each builds a LogText in its own body and returns the function name stored in its
 * site, so the last test covers capture and splitting together.
 */
#include <gtest/gtest.h>

#include "framework/core/CallerCategories.h"
#include "framework/core/Log.h"

namespace Shop {
struct Cart {
    static std::string Site() { return vornix::LogText("x").site.function_name(); }
    std::string Member() const { return vornix::LogText("x").site.function_name(); }
};
template <class T>
struct Basket {
    // A template member, because its signature may carry template arguments that must not reach
    // the category name.
    static std::string Site() { return vornix::LogText("x").site.function_name(); }
};
}  // namespace Shop

struct GlobalType {
    static std::string Site() { return vornix::LogText("x").site.function_name(); }
};

namespace vornix {
namespace {

using Parts = std::vector<std::string>;

TEST(CallerCategories, QualifiedNamesFromSignatures) {
    // Each pair is a signature and its expected parts. Return types, parameters, trailing
    // qualifiers, template arguments, lambda suffixes and anonymous namespaces drop out, while
    // operator names stay whole, even where they contain brackets that look like parameters or
    // template arguments.
    const std::vector<std::pair<std::string, Parts>> cases = {
        {"void vornix::ConfigTools::ApplyPatch(std::string_view)", {"vornix", "ConfigTools", "ApplyPatch"}},
        {"static void Shop::Cart::Add(int)", {"Shop", "Cart", "Add"}},
        {"std::string Shop::Cart::Name() const", {"Shop", "Cart", "Name"}},
        {"Shop::Cart::Cart()", {"Shop", "Cart", "Cart"}},
        {"Shop::Cart::~Cart()", {"Shop", "Cart", "~Cart"}},
        {"const char* Shop::Cart::Label()", {"Shop", "Cart", "Label"}},
        {"std::vector<std::pair<int, int> > Shop::Cart::Pairs(int)", {"Shop", "Cart", "Pairs"}},
        {"static void Shop::Basket<T>::Fill() [with T = int]", {"Shop", "Basket", "Fill"}},
        {"void Shop::Basket<std::map<int, char> >::Fill()", {"Shop", "Basket", "Fill"}},
        {"Shop::Cart::Add(int)::<lambda()>", {"Shop", "Cart", "Add"}},
        {"void {anonymous}::Helper::Run()", {"Helper", "Run"}},
        {"void (anonymous namespace)::Helper::Run()", {"Helper", "Run"}},
        {"bool Shop::Cart::operator()(int) const", {"Shop", "Cart", "operator()"}},
        {"bool Shop::Cart::operator<(const Shop::Cart&) const", {"Shop", "Cart", "operator<"}},
        {"bool Shop::Cart::operator>(const Shop::Cart&) const", {"Shop", "Cart", "operator>"}},
        {"std::function<void(int)> Shop::Cart::Callback()", {"Shop", "Cart", "Callback"}},
        {"int main(int, char**)", {"main"}},
        {"", {}},
    };
    for (const auto& [signature, parts] : cases) {
        EXPECT_EQ(QualifiedNameParts(signature), parts) << signature;
    }
}

TEST(CallerCategories, PrefixesShortestFirstAndTypeAloneWithoutNamespace) {
    // Four parts give four prefixes, from A up to A.B.T.M. With only T and M the type stands alone
    // and no T.M is added, and a lone function name gives no category.
    EXPECT_EQ(CallerCategories("void A::B::T::M()"), (Parts{"A", "A.B", "A.B.T", "A.B.T.M"}));
    EXPECT_EQ(CallerCategories("void T::M()"), (Parts{"T"}));
    EXPECT_EQ(CallerCategories("void M()"), Parts{});
}

TEST(CallerCategories, CallSitesCarryTheCallersName) {
    EXPECT_EQ(CallerCategories(Shop::Cart::Site()), (Parts{"Shop", "Shop.Cart", "Shop.Cart.Site"}));
    EXPECT_EQ(CallerCategories(Shop::Cart{}.Member()), (Parts{"Shop", "Shop.Cart", "Shop.Cart.Member"}));
    // The int argument leaves no trace, so every instantiation of the template shares one
    // category.
    EXPECT_EQ(CallerCategories(Shop::Basket<int>::Site()),
              (Parts{"Shop", "Shop.Basket", "Shop.Basket.Site"}));
    EXPECT_EQ(CallerCategories(GlobalType::Site()), (Parts{"GlobalType"}));
}

}  // namespace
}  // namespace vornix
