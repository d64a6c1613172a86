// The equivalence check: both texts' tokens compared in one pass.
#include <string>

#include "fence_comments.hpp"
#include "python_tokens.hpp"
#include "version_rules.hpp"
#include "zorbel/style.hpp"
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

// a == b, without a call for the short texts most tokens have.
bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() > 16) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Whether only the kind of a token counts, not its text.
bool kind_only(Kind kind) {
    return kind == Kind::Newline || kind == Kind::Nl || kind == Kind::Indent ||
           kind == Kind::Dedent || kind == Kind::EndMarker;
}

// One side of the comparison: its stream and the token it stands on.
struct Side {
    std::string_view text;
    TokenStream stream;
    Token token;
    bool ready = false;
    // Where zorbel's own region stands: its `# fmt: off` and marker passed,
    // on both sides (Common) or on this one alone (Extra).
    enum class Region { None, Common, Extra } region = Region::None;
    bool marker_due = false;  // zorbel's own `# fmt: off` went as an extra

    Side(std::string_view text_, PythonVersion version) : text(text_), stream(text_, version) {}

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

    // Whether the comment `t` follows another token on its line.
    bool trailing(const Token& t) const {
        std::size_t at = stream.offset_of(t.text);
        while (at > 0) {
            const char c = text[--at];
            if (c == '\n' || c == '\r') return false;
            if (c != ' ' && c != '\t' && c != '\f') return true;
        }
        return false;
    }

    // Whether the comment `t` (`trimmed`) opens zorbel's own region.
    bool opens_own_region(const Token& t, std::string_view trimmed) const {
        return verify::own_comment(trimmed) == verify::OwnComment::BlackOff && !trailing(t) &&
               verify::marker_follows(text, stream.offset_of(t.text) + t.text.size());
    }

    // The comment `t` (`trimmed`), common to both sides, is passed; false
    // when it closes a region that only this side opened.
    bool passed(const Token& t, std::string_view trimmed) {
        marker_due = false;
        if (opens_own_region(t, trimmed)) {
            region = Region::Common;
        } else if (trimmed == kBlackFenceOn) {
            const bool whole = region != Region::Extra;
            region = Region::None;
            return whole;
        }
        return true;
    }

    // Whether the comment `t` (`trimmed`), which only this side has, is one
    // zorbel may add or drop where it stands; it is passed if so.
    bool own_extra(const Token& t, std::string_view trimmed) {
        const bool due = marker_due;
        marker_due = false;
        switch (verify::own_comment(trimmed)) {
            case verify::OwnComment::None: return false;
            case verify::OwnComment::ModuleFence: return !trailing(t);
            case verify::OwnComment::SkipMark: return trailing(t);
            case verify::OwnComment::Marker: return due;
            case verify::OwnComment::BlackOff:
                if (!opens_own_region(t, trimmed)) return false;
                region = Region::Extra;
                marker_due = true;
                return true;
            case verify::OwnComment::BlackOn: {
                const bool closes = region == Region::Extra && !trailing(t);
                region = Region::None;
                return closes;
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
        // A line that both texts hold alike, read alike from the same state,
        // gives both the same tokens, none of them a comment (so the fence
        // states of the sides do not matter): the source's are read (for
        // their errors) and the result moves past the line. The result's
        // last token stands as it would, with its own line.
        while (!a.ready && !b.ready && fstring_depth == 0) {
            const std::size_t length = a.stream.same_line_ahead(b.stream);
            if (length == 0) break;
            const std::size_t end = a.stream.position() + length;
            const std::size_t b_line = b.stream.line();
            while (a.stream.position() < end || a.stream.waiting()) {
                if (!a.stream.next(a.token)) break;
                if (a.token.kind != Kind::Nl) {
                    b.token = a.token;
                    b.token.line = b_line;
                }
            }
            if (a.stream.failed()) {
                return VerifyResult{Verdict::Undecided, a.stream.line(), b.token.line,
                                    "the source's tokens: " + a.stream.error()};
            }
            b.stream.follow(a.stream, length);
        }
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
            const std::string_view cx = without_trailing_space(x.text);
            const std::string_view cy = without_trailing_space(y.text);
            if (x.kind == y.kind) {
                bool same = cx == cy;
                if (!same && a.trailing(x) && b.trailing(y)) {
                    // The skip mark on a statement's own comment, one side only.
                    const std::string_view bare_x = verify::without_own_mark(cx);
                    const std::string_view bare_y = verify::without_own_mark(cy);
                    same = bare_x == bare_y && (bare_x.size() == cx.size()) != (bare_y.size() == cy.size());
                }
                if (same) {
                    const bool passed_a = a.passed(x, cx);
                    if (!b.passed(y, cy) || !passed_a) {
                        return outcome(Verdict::Different, a, b,
                                       "a comment is missing or changed: a fence pair is not whole");
                    }
                    a.ready = b.ready = false;
                    continue;
                }
            }
            // A comment only one side has: allowed for zorbel's own.
            Side* extra = nullptr;
            if (y.kind == Kind::Comment && b.own_extra(y, cy)) {
                extra = &b;
            } else if (x.kind == Kind::Comment && a.own_extra(x, cx)) {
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
        if (x.kind != y.kind || (!kind_only(x.kind) && !same_text(x.text, y.text))) {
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
