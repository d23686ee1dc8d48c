/*
 * Estimates how many tokens shader source produces after its macros are expanded, and measures how
 * deeply its brackets nest. The Estimator first blanks block comments and joins
 * backslash-continued lines. Lines starting with '#' that are "#define" become macros, other
 * directives are dropped, and all remaining lines are tokenized into one top-level list. Each
 * macro's size is worked out on first use as a linear function of its argument sizes and then
 * cached. The top-level list is then evaluated with no parameters, and every sum saturates at
 * Huge.
 */
#include "platform/sdl_gl/shader_source_limits.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Digits count as identifier parts, so "3x" is read as one token, but one that is not an
// identifier because it does not start with a letter or '_'.
bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// Source text as tokens: identifiers and numbers whole, other characters one by one, with
// comments and blanks dropped. A line that starts with '#' is a directive, its lines joined.
struct Token {
    std::string_view text;
    // True only when the token starts with a letter or '_'; only such tokens can be parameters or
    // macro names.
    bool identifier = false;
};

struct Macro {
    bool function = false;
    std::vector<std::string_view> parameters;
    std::vector<Token> body;
    // size = constant + sum(factor[i] * size of argument i), once worked out
    bool known = false;
    // Set while this macro's body is being evaluated, so that a macro reached again through its
    // own expansion counts as a single plain token instead of recursing.
    bool working = false;
    double constant = 0.0;
    std::vector<double> factors;
};

// The size of an expansion as a linear function of the enclosing macro's parameters.
struct Size {
    double constant = 0.0;
    std::vector<double> factors;
};

// Saturation bound for every sum, so that deeply nested expansions stay finite instead of
// overflowing to infinity.
constexpr double Huge = 1e18;

// Adds part times scale into into, growing into's factors with zeros when part has more, and
// clamping each sum at Huge.
void AddScaled(Size& into, const Size& part, double scale) {
    into.constant = std::min(Huge, into.constant + part.constant * scale);
    if (into.factors.size() < part.factors.size()) {
        into.factors.resize(part.factors.size(), 0.0);
    }
    for (size_t i = 0; i < part.factors.size(); ++i) {
        into.factors[i] = std::min(Huge, into.factors[i] + part.factors[i] * scale);
    }
}

class Estimator {
  public:
    explicit Estimator(std::string_view text) { Read(text); }

    // The top level has no parameters, so its factors are empty and only the constant is returned.
    double Total() { return Evaluate(topLevel, 0, topLevel.size(), {}).constant; }

  private:
    std::unordered_map<std::string_view, Macro> macros;
    std::vector<Token> topLevel;

    static void Tokenize(std::string_view line, std::vector<Token>& out) {
        for (size_t i = 0; i < line.size();) {
            const char c = line[i];
            // The backslash is skipped so that the line continuations joined by Read do not count
            // as tokens.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\\') {
                ++i;
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                // A line comment drops the rest of the line.
                return;
            } else if (IsIdentifierPart(c)) {
                size_t end = i;
                while (end < line.size() && IsIdentifierPart(line[end])) {
                    ++end;
                }
                out.push_back({line.substr(i, end - i), IsIdentifierStart(c)});
                i = end;
            } else {
                out.push_back({line.substr(i, 1), false});
                ++i;
            }
        }
    }

    void Define(const std::vector<Token>& tokens) {
        // tokens: "#" "define" NAME ...
        if (tokens.size() < 3 || tokens[1].text != "define" || !tokens[2].identifier) {
            return;
        }
        Macro macro;
        size_t at = 3;
        // A function-like macro's '(' follows its name at once.
        const char* afterName = tokens[2].text.data() + tokens[2].text.size();
        // The name and '(' must touch: "#define F(a)" is function-like, while "#define F (a)" is
        // object-like with the body "(a)". Adjacency is checked by pointer, since both views point
        // into the same stored text.
        if (at < tokens.size() && tokens[at].text == "(" && tokens[at].text.data() == afterName) {
            macro.function = true;
            for (++at; at < tokens.size() && tokens[at].text != ")"; ++at) {
                if (tokens[at].identifier) {
                    macro.parameters.push_back(tokens[at].text);
                }
            }
            // Steps past ')'; when the list is never closed, at ends beyond the tokens and the
            // body stays empty.
            ++at;
        }
        if (at < tokens.size()) {
            macro.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.end());
        }
        // A later define of the same name replaces an earlier one. Nothing is evaluated until
        // Total, so the last definition is used for the whole text, even before the place where it
        // appears.
        macros[tokens[2].text] = std::move(macro);
    }

    void Read(std::string_view text) {
        // Comments become blanks first, so that lines and directives are what remains.
        std::string plain(text);
        for (size_t i = 0; i + 1 < plain.size(); ++i) {
            if (plain[i] == '/' && plain[i + 1] == '*') {
                size_t end = plain.find("*/", i + 2);
                end = end == std::string::npos ? plain.size() : end + 2;
                for (size_t j = i; j < end; ++j) {
                    plain[j] = plain[j] == '\n' ? '\n' : ' ';
                }
                i = end - 1;
            }
        }
        storage = std::move(plain);
        const std::string_view all(storage);
        for (size_t start = 0; start < all.size();) {
            // A line, continued while it ends in a backslash.
            size_t end = start;
            for (;;) {
                end = all.find('\n', end);
                if (end == std::string_view::npos) {
                    end = all.size();
                    break;
                }
                size_t last = end;
                while (last > start && (all[last - 1] == '\r')) {
                    --last;
                }
                // A backslash before the newline, ignoring any '\r', continues the line, so the
                // search restarts after that newline.
                if (last > start && all[last - 1] == '\\') {
                    ++end;
                    continue;
                }
                break;
            }
            const std::string_view line = all.substr(start, end - start);
            // Once end reaches the size of the text, start passes it and the loop stops.
            start = end + 1;
            const size_t first = line.find_first_not_of(" \t\r");
            if (first != std::string_view::npos && line[first] == '#') {
                std::vector<Token> tokens;
                Tokenize(line, tokens);
                Define(tokens);
            } else {
                Tokenize(line, topLevel);
            }
        }
    }

    // Finds the ')' that closes the '(' at open, and the commas between; false when missing.
    static bool Arguments(const std::vector<Token>& tokens, size_t open, size_t end,
                          std::vector<std::pair<size_t, size_t>>& arguments, size_t* close) {
        // Depth becomes 1 at the opening '(', so only commas at that depth split arguments: in
        // F(a,(b,c)) the two arguments are "a" and "(b,c)".
        int depth = 0;
        size_t argumentStart = open + 1;
        for (size_t i = open; i < end; ++i) {
            const std::string_view t = tokens[i].text;
            if (t == "(") {
                ++depth;
            } else if (t == ")" && --depth == 0) {
                arguments.emplace_back(argumentStart, i);
                *close = i;
                return true;
            } else if (t == "," && depth == 1) {
                arguments.emplace_back(argumentStart, i);
                argumentStart = i + 1;
            }
        }
        return false;
    }

    const Macro* Resolve(std::string_view name) {
        auto found = macros.find(name);
        if (found == macros.end() || found->second.working) {
            return nullptr; // not a macro, or one that names itself: a plain token
        }
        Macro& macro = found->second;
        // Cycles resolve without recursing: for A using B and B using A, A counts as one token
        // inside B, and B is cached with that size.
        if (!macro.known) {
            macro.working = true;
            const Size size = Evaluate(macro.body, 0, macro.body.size(), macro.parameters);
            macro.constant = size.constant;
            macro.factors = size.factors;
            // Pads factors to one per parameter so that Evaluate can index them by argument
            // position.
            macro.factors.resize(macro.parameters.size(), 0.0);
            macro.working = false;
            macro.known = true;
        }
        return &macro;
    }

    Size Evaluate(const std::vector<Token>& tokens, size_t begin, size_t end,
                  const std::vector<std::string_view>& parameters) {
        Size size;
        size.factors.assign(parameters.size(), 0.0);
        for (size_t i = begin; i < end; ++i) {
            const Token& token = tokens[i];
            if (!token.identifier) {
                size.constant = std::min(Huge, size.constant + 1.0);
                continue;
            }
            const auto parameter = std::find(parameters.begin(), parameters.end(), token.text);
            if (parameter != parameters.end()) {
                // Each use of a parameter adds one argument's size. For "#define SQ(x) x*x" this
                // gives constant 1 and factors [2].
                size.factors[static_cast<size_t>(parameter - parameters.begin())] += 1.0;
                continue;
            }
            const Macro* macro = Resolve(token.text);
            std::vector<std::pair<size_t, size_t>> arguments;
            size_t close = 0;
            // A function-like macro that is not followed by a complete "(...)" counts as its name
            // alone, and the tokens after it are read normally.
            if (macro == nullptr ||
                (macro->function && (i + 1 >= end || tokens[i + 1].text != "(" ||
                                     !Arguments(tokens, i + 1, end, arguments, &close)))) {
                size.constant = std::min(Huge, size.constant + 1.0);
                continue;
            }
            size.constant = std::min(Huge, size.constant + macro->constant);
            if (macro->function) {
                // Arguments are sized in the caller's parameter context and weighted by how often
                // the macro uses them. For SQ(a+b), the argument has size 3, so the call gives 1 +
                // 2*3 = 7. Arguments beyond the parameter count add nothing.
                for (size_t a = 0; a < arguments.size() && a < macro->factors.size(); ++a) {
                    const Size argument =
                        Evaluate(tokens, arguments[a].first, arguments[a].second, parameters);
                    AddScaled(size, argument, macro->factors[a]);
                }
                // Skips the argument tokens, because they are already counted through the factors.
                // An argument whose parameter is unused adds nothing.
                i = close;
            }
        }
        return size;
    }

    std::string storage;
};
} // namespace

// Returns the deepest nesting of (, [ and { taken together, skipping comments. For example,
// "f(a[{}])" gives 3, and unmatched closers at depth 0 are ignored.
int NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                ++i;
            }
            ++i;
        } else if (c == '(' || c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

uint64_t ExpandedTokenEstimate(std::string_view text, uint64_t cap) {
    Estimator estimator(text);
    const double total = estimator.Total();
    // Totals at or above cap return cap. Smaller totals are truncated toward zero.
    return total >= static_cast<double>(cap) ? cap : static_cast<uint64_t>(total);
}
