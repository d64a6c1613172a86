// Python's tokenizer for the equivalence check (see python_tokens.hpp).
#include "python_tokens.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#include "version_rules.hpp"

namespace zorbel::verify {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Per byte: whether it may stand in a name (ASCII letters, digits, `_`, and
// every byte of a UTF-8 sequence: Python checks the characters themselves).
struct NameBytes {
    bool in_name[256] = {};
    constexpr NameBytes() {
        for (int u = 0; u < 256; ++u) {
            in_name[u] = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                         u == '_' || u >= 0x80;
        }
    }
};
constexpr NameBytes kNameBytes;

bool is_name_char(char c) { return kNameBytes.in_name[static_cast<unsigned char>(c)]; }

bool is_name_start(char c) { return is_name_char(c) && !is_digit(c); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `word` is a string prefix: r, u, b, f, br, rb, fr, rf in any case,
// and t, tr, rt for template strings.
bool is_string_prefix(std::string_view word, bool& raw, bool& fstring, bool& template_string) {
    raw = fstring = template_string = false;
    if (word.size() > 2) return false;
    bool bytes = false, unicode = false;
    for (char c : word) {
        switch (lower(c)) {
            case 'r': if (raw) return false; raw = true; break;
            case 'b': if (bytes) return false; bytes = true; break;
            case 'u': if (unicode) return false; unicode = true; break;
            case 'f': if (fstring) return false; fstring = true; break;
            case 't': if (template_string) return false; template_string = true; break;
            default: return false;
        }
    }
    if (unicode && word.size() > 1) return false;
    if (template_string && (bytes || fstring)) return false;
    return !(bytes && fstring);
}

// Whether a name starting with `rest` may follow a number directly from 3.10
// on: it starts like and, else, for, if, in, is, not or or.
bool may_follow_number(std::string_view rest) {
    auto next_is = [&](std::string_view word) { return rest.substr(1, word.size()) == word; };
    switch (rest[0]) {
        case 'a': return next_is("nd");
        case 'e': return next_is("lse");
        case 'f': return next_is("or");
        case 'i': return next_is("f") || next_is("n") || next_is("s");
        case 'n': return next_is("ot");
        case 'o': return next_is("r");
        default: return false;
    }
}

// Whether every replacement field of an f-string read as one STRING token
// (before 3.12) is closed: a field that runs past the string's end means the
// text was written for newer rules, under which the tokens would differ.
bool fields_closed(std::string_view body) {
    int open = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (open > 0 && (c == '\'' || c == '"')) {
            // A string inside a field, perhaps triple-quoted.
            const std::string_view quote =
                body.substr(i, 3) == std::string(3, c) ? body.substr(i, 3) : body.substr(i, 1);
            const std::size_t close = body.find(quote, i + quote.size());
            if (close == std::string_view::npos) return false;
            i = close + quote.size() - 1;
        } else if (c == '{') {
            if (open == 0 && i + 1 < body.size() && body[i + 1] == '{') {
                ++i;
            } else {
                ++open;
            }
        } else if (c == '}') {
            if (open > 0) --open;
        }
    }
    return open == 0;
}

// The length of the operator of Python 3.8-3.13 with more than one
// character that starts with `c`, `c1`, `c2` (bytes past the text's end are
// NUL), longest first: the three-character `**=`, `//=`, `>>=`, `<<=`,
// `...`; the two-character `!=`, `%=`, `&=`, `**`, `*=`, `+=`, `-=`, `->`,
// `//`, `/=`, `:=`, `<<`, `<=`, `==`, `>=`, `>>`, `@=`, `^=`, `|=`; else 0.
std::size_t long_operator_length(char c, char c1, char c2) {
    switch (c) {
        case '*': case '/': case '<': case '>':
            if (c1 == c) return c2 == '=' ? 3 : 2;
            if (c1 == '=') return 2;
            return 0;
        case '.':
            return c1 == '.' && c2 == '.' ? 3 : 0;
        case '-':
            return c1 == '=' || c1 == '>' ? 2 : 0;
        case '!': case '%': case '&': case '+': case ':': case '=': case '@': case '^': case '|':
            return c1 == '=' ? 2 : 0;
        default:
            return 0;
    }
}

// Per byte: whether it ends a line or may begin a token that reaches past
// its line (a quote, a backslash) or a comment.
struct LineBytes {
    bool special[256] = {};
    constexpr LineBytes() {
        for (const char c : {'\n', '\r', '\'', '"', '\\', '#'}) special[static_cast<unsigned char>(c)] = true;
    }
};
constexpr LineBytes kLineBytes;

// The first position from `i` on whose byte is `a`, `b`, `c` or `d`, or
// text.size(). Eight bytes are tested at once: a byte of a word equals `x`
// where the word XOR `x` in every byte has a zero byte.
inline std::size_t find_any_of(std::string_view text, std::size_t i, char a, char b, char c, char d) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto zero_byte = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
    const std::uint64_t xa = ones * static_cast<unsigned char>(a);
    const std::uint64_t xb = ones * static_cast<unsigned char>(b);
    const std::uint64_t xc = ones * static_cast<unsigned char>(c);
    const std::uint64_t xd = ones * static_cast<unsigned char>(d);
    const std::size_t n = text.size();
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        if ((zero_byte(w ^ xa) | zero_byte(w ^ xb) | zero_byte(w ^ xc) | zero_byte(w ^ xd)) != 0) break;
    }
    while (i < n && text[i] != a && text[i] != b && text[i] != c && text[i] != d) ++i;
    return i;
}

// Per byte: whether it is a one-character operator (`!` aside, an operator
// from 3.12 on).
struct OneCharOps {
    bool is_op[256] = {};
    constexpr OneCharOps() {
        constexpr std::string_view ops = "%&()*+,-./:;<=>@[]^{|}~";
        for (const char c : ops) is_op[static_cast<unsigned char>(c)] = true;
    }
};
constexpr OneCharOps kOneCharOps;

}  // namespace

std::string_view kind_name(Kind kind) {
    switch (kind) {
        case Kind::Name: return "NAME";
        case Kind::Number: return "NUMBER";
        case Kind::String: return "STRING";
        case Kind::Op: return "OP";
        case Kind::Comment: return "COMMENT";
        case Kind::Newline: return "NEWLINE";
        case Kind::Nl: return "NL";
        case Kind::Indent: return "INDENT";
        case Kind::Dedent: return "DEDENT";
        case Kind::FstringStart: return "FSTRING_START";
        case Kind::FstringMiddle: return "FSTRING_MIDDLE";
        case Kind::FstringEnd: return "FSTRING_END";
        case Kind::TstringStart: return "TSTRING_START";
        case Kind::TstringMiddle: return "TSTRING_MIDDLE";
        case Kind::TstringEnd: return "TSTRING_END";
        case Kind::EndMarker: return "ENDMARKER";
    }
    return "?";
}

TokenStream::TokenStream(std::string_view text, PythonVersion version)
    : text_(text), version_(version) {
    if (text_.find('\0') != std::string_view::npos) {
        fail("source code cannot contain null bytes");
    }
}

bool TokenStream::next(Token& token) {
    while (next_pending_ == pending_.size()) {
        pending_.clear();
        next_pending_ = 0;
        if (done_ || failed()) return false;
        if (!fill()) return false;
    }
    token = pending_[next_pending_++];
    return true;
}

std::size_t TokenStream::same_line_ahead(const TokenStream& other) const {
    const bool waiting = next_pending_ != pending_.size() || other.next_pending_ != other.pending_.size();
    if (waiting || done_ || other.done_ || failed() || other.failed() || frames_.size() != 1 ||
        other.frames_.size() != 1 || depth_ != other.depth_ || at_line_start_ != other.at_line_start_ ||
        line_has_tokens_ != other.line_has_tokens_) {
        return 0;
    }
    const std::size_t a = pos_;
    const std::size_t b = other.pos_;
    const auto line_starts_at = [](std::string_view text, std::size_t at) {
        return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
    };
    if (a >= text_.size() || b >= other.text_.size() || !line_starts_at(text_, a) ||
        !line_starts_at(other.text_, b)) {
        return 0;
    }
    std::size_t end = a;
    while (end < text_.size() && !kLineBytes.special[static_cast<unsigned char>(text_[end])]) ++end;
    const std::size_t ending = line_ending(end);
    if (ending == 0) return 0;  // a quote, backslash or `#`, or the last line without a line break
    const std::size_t length = end + ending - a;
    // The same bytes, and a line break that ends there in the other text too
    // (a lone CR here may be the first byte of a CR LF there).
    if (other.text_.substr(b, length) != text_.substr(a, length) ||
        other.line_ending(b + (end - a)) != ending) {
        return 0;
    }
    if (indents_ != other.indents_ || alt_indents_ != other.alt_indents_) return 0;
    return length;
}

void TokenStream::follow(const TokenStream& leader, std::size_t length) {
    pos_ += length;
    ++line_;  // one line: it holds no backslash continuation
    depth_ = leader.depth_;
    at_line_start_ = leader.at_line_start_;
    line_has_tokens_ = leader.line_has_tokens_;
    indents_ = leader.indents_;
    alt_indents_ = leader.alt_indents_;
}

bool TokenStream::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

void TokenStream::push(Kind kind, std::size_t begin, std::size_t end, std::size_t line) {
    pending_.push_back(Token{kind, text_.substr(begin, end - begin), line});
}

std::size_t TokenStream::line_ending(std::size_t at) const {
    if (at >= text_.size()) return 0;
    if (text_[at] == '\n') return 1;
    if (text_[at] == '\r') return at + 1 < text_.size() && text_[at + 1] == '\n' ? 2 : 1;
    return 0;
}

bool TokenStream::fill() {
    const Where where = frames_.back().where;
    if (where == Where::FstringText || where == Where::FormatSpec) return fstring_text();
    if (at_line_start_ && !line_start()) return false;
    return code_token();
}

// Indentation of a line that starts a logical line: INDENT or DEDENTs.
// Backslash continuations before the first token are read here from 3.9 on
// (version_rules.hpp); 3.8 reads the backslash as the line's first token.
bool TokenStream::line_start() {
    at_line_start_ = false;
    // The column with tabs to the next multiple of 8, and with tabs as one
    // column: Python refuses indentation on which the two disagree.
    int column = 0, alt_column = 0;
    int continued_column = 0;  // of the first continuation not at column 0
    bool continued = false;
    const int minor = version_.minor;
    std::size_t i = pos_;
    for (; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == ' ') {
            ++column;
            ++alt_column;
        } else if (c == '\t') {
            column = (column / 8 + 1) * 8;
            ++alt_column;
        } else if (c == '\f') {
            column = alt_column = 0;
        } else if (c == '\\' && line_ending(i + 1) != 0) {
            constructs_ |= kLineStartContinuation;
            if (minor < kLineStartContinuationRead) {
                line_has_tokens_ = true;  // its line ends in a NEWLINE of its own
                break;
            }
            if (continued_column == 0) continued_column = column;
            continued = true;
            i += line_ending(i + 1);  // the loop steps over the ending's last byte
            ++line_;
            if (i + 1 >= text_.size()) return fail("unexpected EOF after line continuation");
        } else {
            break;
        }
    }
    if (i >= text_.size() || text_[i] == '#' || line_ending(i) != 0) {  // blank
        pos_ = i;
        return true;
    }
    if (continued) {
        if (minor < kContinuationIndentFromFirst) {
            pos_ = i;  // the statement stays at the level it is at
            return true;
        }
        if (continued_column != 0) column = alt_column = continued_column;
    }
    const char* inconsistent = "inconsistent use of tabs and spaces in indentation";
    if (column > indents_.back()) {
        if (alt_column <= alt_indents_.back()) return fail(inconsistent);
        indents_.push_back(column);
        alt_indents_.push_back(alt_column);
        push(Kind::Indent, pos_, i, line_);
    } else {
        while (column < indents_.back()) {
            indents_.pop_back();
            alt_indents_.pop_back();
            push(Kind::Dedent, i, i, line_);
        }
        if (column != indents_.back()) {
            return fail("unindent does not match any outer indentation level");
        }
        if (alt_column != alt_indents_.back()) return fail(inconsistent);
    }
    pos_ = i;
    return true;
}

bool TokenStream::code_token() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\f')) {
        ++pos_;
    }
    if (pos_ >= text_.size()) return at_end_of_text();
    const char c = text_[pos_];
    if (c == '#') {
        const std::size_t end = find_any_of(text_, pos_, '\n', '\r', '\n', '\r');
        push(Kind::Comment, pos_, end, line_);
        pos_ = end;
        return true;
    }
    if (const std::size_t n = line_ending(pos_)) {
        push(depth_ > 0 || !line_has_tokens_ ? Kind::Nl : Kind::Newline, pos_, pos_ + n, line_);
        pos_ += n;
        ++line_;
        if (depth_ == 0) {
            at_line_start_ = true;
            line_has_tokens_ = false;
        }
        return true;
    }
    if (c == '\\') {
        const std::size_t n = line_ending(pos_ + 1);
        if (n == 0) return fail("unexpected character after line continuation character");
        pos_ += 1 + n;
        ++line_;
        if (pos_ >= text_.size()) return fail("unexpected EOF after line continuation");
        return true;
    }
    line_has_tokens_ = true;
    if (is_name_start(c)) return name_or_string();
    if (is_digit(c) || (c == '.' && is_digit(at(pos_ + 1)))) return number();
    if (c == '\'' || c == '"') {
        return string_body(pos_, pos_, false, false);
    }
    return operator_token();
}

bool TokenStream::at_end_of_text() {
    if (frames_.size() > 1) return fail("unterminated f-string");
    if (depth_ > 0) return fail("unexpected EOF in multi-line statement");
    const std::size_t end = text_.size();
    if (line_has_tokens_) {
        push(Kind::Newline, end, end, line_);
        line_has_tokens_ = false;
        ++line_;
    } else if (end > 0 && line_ending(end - 1) == 0) {
        push(Kind::Nl, end, end, line_);  // a last line without an ending
        ++line_;
    }
    for (std::size_t level = 1; level < indents_.size(); ++level) push(Kind::Dedent, end, end, line_);
    indents_.resize(1);
    alt_indents_.resize(1);
    push(Kind::EndMarker, end, end, line_);
    done_ = true;
    return true;
}

bool TokenStream::name_or_string() {
    std::size_t end = pos_;
    while (end < text_.size() && is_name_char(text_[end])) ++end;
    const char after = at(end);
    bool raw = false, fstring = false, template_string = false;
    if ((after == '\'' || after == '"') &&
        is_string_prefix(text_.substr(pos_, end - pos_), raw, fstring, template_string)) {
        if (template_string) {
            constructs_ |= kTemplateString;
            if (version_.minor >= kTemplateStrings) return fstring_start(pos_, end, raw, true);
        } else if (fstring && version_.minor >= kFstringTokens) {
            return fstring_start(pos_, end, raw, false);
        } else {
            return string_body(pos_, end, raw, fstring);
        }
    }
    push(Kind::Name, pos_, end, line_);
    pos_ = end;
    return true;
}

bool TokenStream::number() {
    std::size_t i = pos_;
    bool lone_underscore = false;
    auto digits = [&](auto accept) {
        // One or more accepted digits, single underscores between them.
        if (!accept(at(i))) return false;
        ++i;
        for (;;) {
            if (accept(at(i))) {
                ++i;
            } else if (at(i) == '_') {
                if (!accept(at(i + 1))) {
                    lone_underscore = true;
                    return true;
                }
                i += 2;
            } else {
                return true;
            }
        }
    };
    auto decimal = [](char c) { return is_digit(c); };
    const char* invalid = "invalid decimal literal";
    const char radix = lower(at(i + 1));
    if (at(i) == '0' && (radix == 'x' || radix == 'o' || radix == 'b')) {
        i += 2;
        if (at(i) == '_') ++i;
        const bool any = digits([radix](char c) {
            if (radix == 'x') {
                return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f');
            }
            return c >= '0' && c <= (radix == 'o' ? '7' : '1');
        });
        if (!any || lone_underscore || is_digit(at(i))) return fail("invalid number literal");
    } else {
        const bool whole = digits(decimal);
        if (at(i) == '.' && !lone_underscore) {
            ++i;
            const bool fraction = digits(decimal);
            if (!whole && !fraction) return fail("invalid number literal");
        }
        if (lower(at(i)) == 'e' && !lone_underscore) {
            const std::size_t sign = (at(i + 1) == '+' || at(i + 1) == '-') ? 1 : 0;
            if (is_digit(at(i + 1 + sign))) {
                i += 1 + sign;
                digits(decimal);
            } else if (sign != 0) {
                return fail(invalid);
            }
        }
        if (lone_underscore) return fail(invalid);
        if (lower(at(i)) == 'j') ++i;
    }
    const char after = at(i);
    if (static_cast<unsigned char>(after) < 0x80 && is_name_char(after) &&
        version_.minor >= kNumberEndChecked && !may_follow_number(text_.substr(i))) {
        return fail(invalid);
    }
    push(Kind::Number, pos_, i, line_);
    pos_ = i;
    return true;
}

bool TokenStream::operator_token() {
    Frame& frame = frames_.back();
    const char c = text_[pos_];
    std::size_t length = long_operator_length(c, at(pos_ + 1), at(pos_ + 2));
    const bool in_field = frame.where == Where::FstringField;
    if (in_field && frame.brackets == 0 && c == ':') length = 1;  // the field's format follows
    if (length == 0) {
        if (kOneCharOps.is_op[static_cast<unsigned char>(c)] ||
            (c == '!' && version_.minor >= 12)) {
            length = 1;
        } else {
            return fail(std::string("invalid character '") + c + "'");
        }
    }
    push(Kind::Op, pos_, pos_ + length, line_);
    pos_ += length;
    if (length != 1) return true;
    if (c == '(' || c == '[' || c == '{') {
        ++depth_;
        if (in_field) ++frame.brackets;
    } else if (c == ')' || c == ']' || c == '}') {
        if (in_field && frame.brackets == 0) {
            if (c != '}') return fail(std::string("f-string: unmatched '") + c + "'");
            --depth_;
            frames_.pop_back();  // the field is closed
            return true;
        }
        if (depth_ == 0) return fail(std::string("unmatched '") + c + "'");
        --depth_;
        if (in_field) --frame.brackets;
    } else if (c == ':' && in_field && frame.brackets == 0) {
        Frame format = frame;
        format.where = Where::FormatSpec;
        format.brackets = 0;
        frames_.push_back(format);
    }
    return true;
}

bool TokenStream::string_body(std::size_t begin, std::size_t quote_at, bool raw, bool fstring) {
    (void)raw;  // a backslash keeps the next character in raw strings too
    const char quote = text_[quote_at];
    const bool triple = at(quote_at + 1) == quote && at(quote_at + 2) == quote;
    const std::size_t start_line = line_;
    std::size_t i = quote_at + (triple ? 3 : 1);
    const std::size_t body = i;
    std::size_t body_end = 0;
    for (;;) {
        i = find_any_of(text_, i, quote, '\\', '\n', '\r');  // bytes of no meaning here passed over
        if (i >= text_.size()) {
            return fail(triple ? "unterminated triple-quoted string literal"
                               : "unterminated string literal");
        }
        const char c = text_[i];
        if (c == '\\') {
            ++i;
            if (const std::size_t n = line_ending(i)) {
                i += n;
                ++line_;
            } else if (i < text_.size()) {
                ++i;
            }
            continue;
        }
        if (c == quote && (!triple || (at(i + 1) == quote && at(i + 2) == quote))) {
            body_end = i;
            i += triple ? 3 : 1;
            break;
        }
        if (const std::size_t n = line_ending(i)) {
            if (!triple) return fail("unterminated string literal");
            i += n;
            ++line_;
            continue;
        }
        ++i;
    }
    if (fstring && !fields_closed(text_.substr(body, body_end - body))) {
        return fail("an f-string field that the target's rules do not close");
    }
    push(Kind::String, begin, i, start_line);
    pos_ = i;
    return true;
}

bool TokenStream::fstring_start(std::size_t begin, std::size_t quote_at, bool raw,
                                bool template_string) {
    const char quote = text_[quote_at];
    const bool triple = at(quote_at + 1) == quote && at(quote_at + 2) == quote;
    const std::size_t end = quote_at + (triple ? 3 : 1);
    if (template_string) {
        constructs_ |= kTemplateString;
    } else if (frames_.size() == 1) {
        old_fstring_end_ = old_string_end(quote_at);
    }
    push(template_string ? Kind::TstringStart : Kind::FstringStart, begin, end, line_);
    pos_ = end;
    frames_.push_back(Frame{Where::FstringText, quote, triple, raw, template_string, 0});
    return true;
}

// Where a string whose quote stands at `quote_at` ends under the rules
// before split f-strings, when its replacement fields close within it; npos
// otherwise.
std::size_t TokenStream::old_string_end(std::size_t quote_at) const {
    const char quote = text_[quote_at];
    const bool triple = at(quote_at + 1) == quote && at(quote_at + 2) == quote;
    const std::size_t body = quote_at + (triple ? 3 : 1);
    for (std::size_t i = body; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == '\\') {
            i += line_ending(i + 1) == 2 ? 2 : 1;
        } else if (c == quote && (!triple || (at(i + 1) == quote && at(i + 2) == quote))) {
            if (!fields_closed(text_.substr(body, i - body))) return std::string_view::npos;
            return i + (triple ? 3 : 1);
        } else if (!triple && line_ending(i) != 0) {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// The literal text of an f-string or of a replacement field's format (after
// its `:`), up to a replacement field, the end of the format or the closing
// quote.
bool TokenStream::fstring_text() {
    const Frame frame = frames_.back();
    const bool in_format = frame.where == Where::FormatSpec;
    const std::size_t begin = pos_;
    const std::size_t start_line = line_;
    std::size_t i = pos_;
    auto middle = [&] {
        if (i > begin) {
            push(frame.template_string ? Kind::TstringMiddle : Kind::FstringMiddle, begin, i,
                 start_line);
        }
        pos_ = i;
    };
    for (;;) {
        if (i >= text_.size()) return fail("unterminated f-string");
        const char c = text_[i];
        if (c == frame.quote &&
            (!frame.triple || (at(i + 1) == frame.quote && at(i + 2) == frame.quote))) {
            if (in_format) return fail("f-string: expecting '}'");
            middle();
            const std::size_t end = i + (frame.triple ? 3 : 1);
            push(frame.template_string ? Kind::TstringEnd : Kind::FstringEnd, i, end, line_);
            pos_ = end;
            frames_.pop_back();
            if (frames_.size() == 1 && !frame.template_string && end != old_fstring_end_) {
                constructs_ |= kFstringReadOtherwise;
            }
            return true;
        }
        if (const std::size_t n = line_ending(i)) {
            if (!frame.triple) return fail("unterminated f-string");
            i += n;
            ++line_;
            continue;
        }
        if (c == '\\') {
            const char next = at(i + 1);
            if (next == '{' || next == '}') {
                ++i;
            } else if (!frame.raw && next == 'N' && at(i + 2) == '{') {
                i += 3;
                while (i < text_.size() && text_[i] != '}' && text_[i] != frame.quote &&
                       line_ending(i) == 0) {
                    ++i;
                }
                if (at(i) == '}') ++i;
            } else {
                ++i;
                if (const std::size_t n = line_ending(i)) {
                    i += n;
                    ++line_;
                } else if (i < text_.size()) {
                    ++i;
                }
            }
            continue;
        }
        if (c == '{') {
            if (!in_format && at(i + 1) == '{') {
                i += 2;
                continue;
            }
            middle();
            push(Kind::Op, i, i + 1, line_);
            pos_ = i + 1;
            ++depth_;
            frames_.push_back(Frame{Where::FstringField, frame.quote, frame.triple, frame.raw,
                                    frame.template_string, 0});
            return true;
        }
        if (c == '}') {
            if (in_format) {
                middle();
                frames_.pop_back();  // the field below closes at this '}'
                return true;
            }
            if (at(i + 1) == '}') {
                i += 2;
                continue;
            }
            return fail("f-string: single '}' is not allowed");
        }
        ++i;
    }
}

}  // namespace zorbel::verify
