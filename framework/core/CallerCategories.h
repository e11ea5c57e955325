#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

// The qualified name of the function in a compiler's function signature (as std::source_location
// gives it), as parts: "void vornix::Shop::Cart::Add(int) const" -> {"vornix", "Shop", "Cart", "Add"}.
// Template arguments and anonymous namespaces are dropped; a lambda counts as its enclosing function.
std::vector<std::string> QualifiedNameParts(std::string_view functionSignature);

// The log categories of a caller: for namespace.Type.Function every dotted prefix, shortest first;
// for a type outside any namespace only the type's name; nothing for a free global function.
std::vector<std::string> CallerCategories(std::string_view functionSignature);

}  // namespace vornix
