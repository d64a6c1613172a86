// The equivalence check: both texts' tokens compared in one pass.
#include <string>

#include "fence_comments.hpp"
#include "python_tokens.hpp"
#include "version_rules.hpp"
#include "zorbel/verify.hpp"

namespace zorbel {

namespace {

using verify::Kind;
using verify::Token;
using verify::TokenStream;

std::string_view without_trailing_space(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\f')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether only the kind of a token counts, not its text.
bool kind_only(Kind kind) {
    return kind == Kind::Newline || kind == Kind::Nl || kind == Kind::Indent ||
           kind == Kind::Dedent || kind == Kind::EndMarker;
}

// One side of the comparison: its stream and the token it stands on.
struct Side {
    TokenStream stream;
    Token token;
    bool ready = false;

    Side(std::string_view text, PythonVersion version) : stream(text, version) {}

    // Stands on the next token that is not NL; false at an error.
    bool advance() {
        while (stream.next(token)) {
            if (token.kind != Kind::Nl) {
                ready = true;
                return true;
            }
        }
        return false;
    }
};

VerifyResult outcome(Verdict verdict, const Side& a, const Side& b, std::string detail) {
    return VerifyResult{verdict, a.token.line, b.token.line, std::move(detail)};
}

bool is_template_start(Kind kind) {
    return kind == Kind::FstringStart || kind == Kind::TstringStart;
}

bool is_template_end(Kind kind) { return kind == Kind::FstringEnd || kind == Kind::TstringEnd; }

// Whether the rest of `side`'s text can be read to its end.
bool reads_to_end(Side& side) {
    Token token;
    while (side.stream.next(token)) {
        if (token.kind == Kind::EndMarker) return true;
    }
    return false;
}

// The comparison under one version's rules; `constructs` gets what both
// texts hold whose reading differs between versions.
VerifyResult same_under(std::string_view source, std::string_view result, PythonVersion version,
                        unsigned& constructs) {
    Side a(source, version);
    Side b(result, version);
    struct Collect {
        const Side& a;
        const Side& b;
        unsigned& into;
        ~Collect() { into |= a.stream.constructs() | b.stream.constructs(); }
    } collect{a, b, constructs};
    int fstring_depth = 0;
    std::size_t fstring_a = 0, fstring_b = 0;  // where the outermost f-string starts
    for (;;) {
        if (!a.ready && !a.advance()) {
            return VerifyResult{Verdict::Undecided, a.stream.line(), b.token.line,
                                "the source's tokens: " + a.stream.error()};
        }
        if (!b.ready && !b.advance()) {
            const std::size_t line = a.token.line;
            if (a.stream.failed() || !reads_to_end(a)) {
                return VerifyResult{Verdict::Undecided, line, b.stream.line(),
                                    "the result's tokens: " + b.stream.error()};
            }
            // The source reads to its end under these rules, the result not.
            return VerifyResult{Verdict::Different, line, b.stream.line(),
                                "the aligned code is not valid Python: " + b.stream.error()};
        }
        Token& x = a.token;
        Token& y = b.token;
        if (x.kind == Kind::Comment || y.kind == Kind::Comment) {
            const std::string_view cx = verify::without_own_mark(without_trailing_space(x.text));
            const std::string_view cy = verify::without_own_mark(without_trailing_space(y.text));
            if (x.kind == y.kind && cx == cy) {
                a.ready = b.ready = false;
                continue;
            }
            // A comment only one side has: allowed for zorbel's own.
            Side* extra = nullptr;
            if (y.kind == Kind::Comment && verify::is_own_comment(cy)) {
                extra = &b;
            } else if (x.kind == Kind::Comment && verify::is_own_comment(cx)) {
                extra = &a;
            }
            if (extra == nullptr) {
                return outcome(Verdict::Different, a, b,
                               x.kind == Kind::Comment ? "a comment is missing or changed"
                                                       : "a comment was added");
            }
            extra->ready = false;
            continue;
        }
        if (x.kind != y.kind || (!kind_only(x.kind) && x.text != y.text)) {
            return outcome(Verdict::Different, a, b, "a token differs");
        }
        if (is_template_start(x.kind)) {
            if (fstring_depth++ == 0) {
                fstring_a = a.stream.offset_of(x.text);
                fstring_b = b.stream.offset_of(y.text);
            }
        } else if (is_template_end(x.kind) && --fstring_depth == 0) {
            // The whole f-string byte for byte: white space in a replacement
            // field is part of the value when the field ends in `=`.
            const std::size_t end_a = a.stream.offset_of(x.text) + x.text.size();
            const std::size_t end_b = b.stream.offset_of(y.text) + y.text.size();
            if (source.substr(fstring_a, end_a - fstring_a) !=
                result.substr(fstring_b, end_b - fstring_b)) {
                return outcome(Verdict::Different, a, b, "an f-string differs");
            }
        } else if (x.kind == Kind::EndMarker) {
            return VerifyResult{};
        }
        a.ready = b.ready = false;
    }
}

}  // namespace

// Same under the newest rules first: they are the strictest where versions
// differ only in what they accept (numbers followed by names), so an older
// version needs a reading of its own only where the texts hold a construct
// it reads otherwise (version_rules.hpp), which real code seldom does.
VerifyResult verify_same_tokens(std::string_view source, std::string_view result,
                                PythonVersion oldest) {
    const int newest = verify::kNewestMinor;
    unsigned constructs = 0;
    VerifyResult found = same_under(source, result, PythonVersion{3, newest}, constructs);
    if (found.verdict != Verdict::Same) return found;
    int read_as = newest;  // the oldest version read so far
    for (int minor = newest - 1; minor >= oldest.minor; --minor) {
        if (verify::same_reading(minor, read_as, constructs)) continue;
        unsigned more = 0;
        found = same_under(source, result, PythonVersion{3, minor}, more);
        constructs |= more;
        if (found.verdict != Verdict::Same) {
            found.detail += " (under the rules of Python 3." + std::to_string(minor) + ")";
            return found;
        }
        read_as = minor;
    }
    return found;
}

}  // namespace zorbel
