/*
 * Turns the bytes of a property list into a flat map of key to text with libplist.
 * ReadPropertyListFile loads a whole file into memory and passes it to ParsePropertyList, which
 * walks the root dictionary once and lets Text convert each value. Only the root level is kept.
 * Both report failure as an empty optional, and only the file reader adds a message.
 */
#include "sdk/startup/PropertyList.h"

#include <plist/plist.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace zumbra::sdk {

namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

std::string Text(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        std::string text = value ? value : "";
        std::free(value);
        return text;
    }
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value ? "TRUE" : "FALSE";
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return std::to_string(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        char buffer[64];
        // Without a precision this gives the shortest decimal that reads back as the same double,
        // whatever the locale: 0.5 becomes "0.5".
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    default:
        return {};
    }
}

}  // namespace

std::optional<PropertyListValues> ParsePropertyList(std::string_view bytes) {
    // The library takes a 32-bit length, so a larger size would be truncated by the cast below.
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &root);
    // Frees the whole tree on every return; the value nodes read below belong to it and are not
    // freed one by one.
    std::unique_ptr<void, PlistDeleter> owner(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
    PropertyListValues values;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, it, &key, &value);
        // A null key marks the end of the dictionary.
        if (!key) break;
        values[key] = value ? Text(value) : std::string();
        std::free(key);
    }
    std::free(it);
    return values;
}

std::optional<PropertyListValues> ReadPropertyListFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto values = ParsePropertyList(bytes.str());
    if (!values && error) *error = path.string() + " is not a property list with a dictionary at its root";
    return values;
}

}  // namespace zumbra::sdk
