// The equivalence check: both texts' tokens compared in one pass.
#include <string>

#include "fence_comments.hpp"
#include "python_tokens.hpp"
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

}  // namespace

VerifyResult verify_same_tokens(std::string_view source, std::string_view result,
                                PythonVersion target) {
    Side a(source, target);
    Side b(result, target);
    int fstring_depth = 0;
    std::size_t fstring_a = 0, fstring_b = 0;  // where the outermost f-string starts
    for (;;) {
        if (!a.ready && !a.advance()) {
            return VerifyResult{Verdict::Undecided, a.stream.line(), b.token.line,
                                "the source's tokens: " + a.stream.error()};
        }
        if (!b.ready && !b.advance()) {
            return VerifyResult{Verdict::Undecided, a.token.line, b.stream.line(),
                                "the result's tokens: " + b.stream.error()};
        }
        Token& x = a.token;
        Token& y = b.token;
        if (x.kind == Kind::Comment || y.kind == Kind::Comment) {
            const std::string_view cx = without_trailing_space(x.text);
            const std::string_view cy = without_trailing_space(y.text);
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
        if (x.kind == Kind::FstringStart) {
            if (fstring_depth++ == 0) {
                fstring_a = a.stream.offset_of(x.text);
                fstring_b = b.stream.offset_of(y.text);
            }
        } else if (x.kind == Kind::FstringEnd && --fstring_depth == 0) {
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

}  // namespace zorbel
