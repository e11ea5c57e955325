/*
 * Turns a function signature into log categories by text scanning alone. QualifiedNameParts
 * normalizes the signature, finds the parameter list, walks back from it to the start of the
 * qualified name, and splits that at each "::" outside template arguments. CallerCategories then
 * joins the parts into dotted prefixes. The scans count angle brackets so that blanks, parentheses
 * and colons inside template arguments do not end or split a name.
 */
#include "framework/core/CallerCategories.h"

#include <cctype>

namespace vornix {

namespace {

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '~';
}

// Length of an operator symbol starting at s[i] ("()", "<<=", "->*", ...).
std::size_t OperatorSymbolLength(std::string_view s, std::size_t i) {
    static constexpr std::string_view symbols[] = {
        "()", "[]", "->*", "<<=", ">>=", "<=>", "->", "<<", ">>", "<=", ">=", "==", "!=",
        "&&", "||", "++",  "--",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "<",
        ">",  "+",  "-",   "*",   "/",   "%",   "&",  "|",  "^",  "!",  "~",  "=",  ","};
    // The first match wins, so longer symbols must stand before their own prefixes: "<<=" before
    // "<<", and that before "<".
    for (auto sym : symbols) {
        if (s.substr(i, sym.size()) == sym) return sym.size();
    }
    return 0;
}

std::string Normalize(std::string_view signature) {
    std::string s(signature);
    if (auto with = s.find(" [with "); with != std::string::npos) s.erase(with);
    // The first spelling contains a parenthesis and a blank, which the later scans would take for
    // the parameter list and the start of the name. The marker has neither, and is dropped when
    // the name is split.
    for (std::string_view anon : {"(anonymous namespace)", "{anonymous}"}) {
        for (auto pos = s.find(anon); pos != std::string::npos; pos = s.find(anon, pos)) {
            s.replace(pos, anon.size(), "@anon");
        }
    }
    return s;
}

std::string StripTemplateArguments(std::string_view part) {
    std::string out;
    int depth = 0;
    for (char c : part) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> QualifiedNameParts(std::string_view functionSignature) {
    const std::string s = Normalize(functionSignature);

    // The parameter list: the first '(' outside template arguments that is not an operator's symbol.
    std::size_t paren = std::string::npos;
    // For "int A::operator()(int)" these become 7 and 17, so the scan resumes at index 17 and
    // takes that parenthesis, not the one at 15 that belongs to the operator.
    std::size_t operatorBegin = std::string::npos;  // "operator" and its symbol, skipped when going back
    std::size_t operatorEnd = std::string::npos;
    int angle = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (s.compare(i, 8, "operator") == 0 && (i == 0 || !IsIdentifierChar(s[i - 1])) &&
            (i + 8 >= s.size() || !IsIdentifierChar(s[i + 8]))) {
            std::size_t j = i + 8;
            while (j < s.size() && s[j] == ' ') ++j;
            std::size_t len = OperatorSymbolLength(s, j);
            operatorBegin = i;
            operatorEnd = j + len;
            i = j + len - 1;
            continue;
        }
        if (c == '<') {
            ++angle;
        } else if (c == '>') {
            if (angle > 0) --angle;
        } else if (c == '(' && angle == 0) {
            paren = i;
            break;
        }
    }
    if (paren == std::string::npos) paren = s.size();

    // The name runs back from there to the last blank outside template arguments.
    std::size_t begin = paren;
    angle = 0;
    while (begin > 0) {
        // Jumps over the operator in one step, since its symbol may hold brackets, '*' or '&', and
        // a conversion such as "operator bool" has a blank that would otherwise end the name.
        if (operatorBegin != std::string::npos && begin - 1 >= operatorBegin && begin - 1 < operatorEnd) {
            begin = operatorBegin;
            continue;
        }
        char c = s[begin - 1];
        // Walking backwards, '>' opens a template argument list and '<' closes it.
        if (c == '>') {
            ++angle;
        } else if (c == '<') {
            if (angle > 0) --angle;
        } else if (angle == 0 && (c == ' ' || c == '*' || c == '&')) {
            break;
        }
        --begin;
    }
    std::string_view name(s.data() + begin, paren - begin);

    std::vector<std::string> parts;
    std::size_t start = 0;
    angle = 0;
    auto flush = [&](std::size_t end) {
        std::string_view raw = name.substr(start, end - start);
        // Operator names stay whole, as stripping would cut the symbol from "operator<".
        std::string part = raw.starts_with("operator") ? std::string(raw) : StripTemplateArguments(raw);
        if (!part.empty() && part != "@anon") parts.push_back(std::move(part));
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') {
            ++angle;
        } else if (name[i] == '>') {
            if (angle > 0) --angle;
        } else if (angle == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            flush(i);
            start = i + 2;
            ++i;
        }
    }
    flush(name.size());
    return parts;
}

std::vector<std::string> CallerCategories(std::string_view functionSignature) {
    auto parts = QualifiedNameParts(functionSignature);
    std::vector<std::string> categories;
    if (parts.size() < 2) return categories;
    // Parts do not tell a type from a namespace, so any two-part name yields just its first part:
    // "Cart::Add" gives "Cart".
    if (parts.size() == 2) {
        categories.push_back(parts[0]);
        return categories;
    }
    std::string prefix;
    // The function's own name is included: "a::B::C" gives "a", "a.B" and "a.B.C".
    for (const auto& part : parts) {
        if (!prefix.empty()) prefix += '.';
        prefix += part;
        categories.push_back(prefix);
    }
    return categories;
}

}  // namespace vornix
