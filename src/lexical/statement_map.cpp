#include "lexical/statement_map.hpp"

#include <array>

#include "lexical/byte_search.hpp"
#include "lexical/char_class.hpp"
#include "lexical/fmt_markers.hpp"
#include "lexical/open_brackets.hpp"
#include "lexical/python_line_breaks.hpp"
#include "lexical/string_state.hpp"
#include "lexical/tokenizer.hpp"

namespace zorbel::lexical {

namespace {

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

std::string_view rtrim(std::string_view s) {
    while (!s.empty() && is_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The line without its indentation and its trailing white space.
std::string_view content(std::string_view line) {
    return rtrim(line.substr(skip_spaces_and_tabs(line, 0)));
}

bool one_of(std::string_view t, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
        if (t == w) return true;
    }
    return false;
}

// Keywords that open a compound statement whose body may stand on its
// header line.
bool opens_compound(std::string_view t) {
    return one_of(t, {"if", "elif", "else", "for", "while", "def", "class", "with", "try",
                      "except", "finally", "async"});
}

// Clauses that continue a compound statement begun above them.
bool opens_clause(std::string_view t) {
    return one_of(t, {"elif", "else", "except", "finally"});
}

struct HeaderColon {
    bool found = false;  // a `:` at bracket depth 0 that no lambda takes
    bool body = false;   // code (not a comment) follows it
};

// Walks the tokens of the statement on lines [head, last] to the header's
// `:`: the first one at bracket depth 0 that neither ends a lambda's
// parameters nor begins `:=`. A line that begins inside a string ends the
// walk.
HeaderColon find_header_colon(const std::vector<std::string_view>& lines,
                              const std::vector<std::uint8_t>& in_string, std::size_t head,
                              std::size_t last, std::vector<std::string_view>& scratch) {
    HeaderColon colon;
    std::size_t depth = 0;
    std::size_t lambdas = 0;
    for (std::size_t l = head; l <= last; ++l) {
        if (l > head && in_string[l] != 0) break;
        const std::string_view body = content(lines[l]);
        scratch.resize(body.size() + 1);
        const std::size_t n = tokenize_views(body, scratch.data());
        for (std::size_t j = 0; j < n; ++j) {
            const std::string_view t = scratch[j];
            if (colon.found) {
                if (!t.empty() && t[0] != '#') {
                    colon.body = true;
                    return colon;
                }
                continue;
            }
            if (t.size() == 1 && (t[0] == '(' || t[0] == '[' || t[0] == '{')) {
                ++depth;
            } else if (t.size() == 1 && (t[0] == ')' || t[0] == ']' || t[0] == '}')) {
                if (depth > 0) --depth;
            } else if (depth == 0 && t == "lambda") {
                ++lambdas;
            } else if (depth == 0 && t == ":") {
                const bool walrus = j + 1 < n && scratch[j + 1] == "=" &&
                                    scratch[j + 1].data() == t.data() + 1;
                if (walrus) {
                    continue;
                } else if (lambdas > 0) {
                    --lambdas;
                } else {
                    colon.found = true;
                }
            }
        }
    }
    return colon;
}

struct Unit {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t head = 0;  // the line of the statement itself, after any decorators
};

// Whether the statement starting on kept line `k` opens a block and blank
// lines part it from the line before: the last line before the blank ones
// belongs to a statement that starts less indented.
bool opens_block_after_blank(const StatementMap& map, const std::vector<std::uint8_t>& in_string,
                             std::size_t k) {
    std::size_t p = k;
    while (p > 0 && !in_string[p - 1] && content(map.lines[p - 1]).empty()) --p;
    if (p == k || p == 0) return false;
    const std::string_view header = map.lines[map.first[p - 1]];
    const std::string_view line = map.lines[k];
    return skip_spaces_and_tabs(header, 0) < skip_spaces_and_tabs(line, 0);
}

// One line of the source as Python's reader splits it.
struct SourceLine {
    std::string_view text;
    std::string_view ending;  // CR LF, CR, LF, or empty for a last line without one
    std::size_t next;         // where the line after it begins
    bool exists;              // false past the last line
};

std::uint8_t ending_kind(std::string_view ending) {
    if (ending.empty()) return kNoEnding;
    if (ending.size() == 2) return kCrLf;
    return ending[0] == '\n' ? kLf : kCr;
}

// The number of lines for_each_python_line finds in `code`.
std::size_t count_python_lines(std::string_view code) {
    std::size_t lines = 0;
    for (std::size_t i = find_either(code, 0, '\n', '\r'); i < code.size();
         i = find_either(code, i + 1, '\n', '\r')) {
        if (code[i] == '\r' && i + 1 < code.size() && code[i + 1] == '\n') ++i;
        ++lines;
    }
    const bool ends_with_break = !code.empty() && (code.back() == '\n' || code.back() == '\r');
    return lines + (code.empty() || ends_with_break ? 0 : 1);
}

}  // namespace

StatementMap map_statements(std::string_view code, const OwnFenceSpellings& own) {
    // The text's lines are read one by one (with one line of look-ahead), not
    // gathered first: the map is the only copy of where they stand. Every
    // per-line vector gets its final size up front from a count of the line
    // breaks, so that none of them grows by doubling on a large text.
    const SourceLine none{{}, {}, code.size(), false};
    const auto line_at = [&](std::size_t start) {
        if (start >= code.size()) return none;
        const std::size_t end = find_either(code, start, '\n', '\r');
        std::size_t next = end;
        if (end < code.size()) next += code[end] == '\r' && end + 1 < code.size() && code[end + 1] == '\n' ? 2 : 1;
        return SourceLine{code.substr(start, end - start), code.substr(end, next - end), next, true};
    };
    const std::size_t line_count = count_python_lines(code);

    StatementMap map;
    map.lines.reserve(line_count);
    map.ending_kinds.reserve(line_count);
    map.source_lines.reserve(line_count);
    map.flags.reserve(line_count);
    std::vector<std::uint8_t> in_string;  // per kept line: begins inside a string
    std::vector<std::uint8_t> continues_line;  // per kept line: continues the logical line before
    std::vector<std::uint32_t> unit_of;   // per kept line
    std::vector<Unit> units;
    in_string.reserve(line_count);
    continues_line.reserve(line_count);
    unit_of.reserve(line_count);

    StringState strings;
    OpenBrackets brackets;
    bool after_continuation = false;
    bool in_own = false;    // in a region between zorbel's fences
    std::string_view own_on;  // the spelling of the line that closes it
    bool in_other = false;  // in a region between someone else's fences
    ZorbelOffRegions zorbel_off;  // the `# zorbel: off` regions, kept as written
    bool decorating = false;  // the current unit so far holds decorators only
    std::uint32_t current = kNone;

    // The source bytes of source lines `a` to `b`, with their endings.
    const auto source_bytes = [&](const SourceLine& a, const SourceLine& b) {
        const std::size_t from = static_cast<std::size_t>(a.text.data() - code.data());
        return code.substr(from, b.next - from);
    };

    SourceLine source = line_at(0);
    for (std::size_t i = 0; source.exists; ++i, source = line_at(source.next)) {
        const std::string_view line = source.text;
        const bool begins_in_string = strings.inside();
        const bool continues = begins_in_string || brackets.depth() > 0 || after_continuation;
        const LineStrings s = scan_line_strings(line, strings, &brackets);
        after_continuation = s.ends_with_continuation;

        const std::string_view body = begins_in_string ? line : content(line);
        const bool comment = !begins_in_string && !body.empty() && body[0] == '#';
        const FmtMarker marker = comment ? fmt_marker(line) : FmtMarker::None;

        if (!continues && !comment && !body.empty()) zorbel_off.statement(line);
        zorbel_off.marker(marker);
        const bool in_zorbel_off = zorbel_off.active();

        std::uint16_t flags = 0;
        if (marker == FmtMarker::Off && !in_other) {
            const SourceLine following = line_at(source.next);
            const bool marked = following.exists && !own.marker.empty() &&
                                content(following.text) == own.marker;
            const auto first = static_cast<std::uint32_t>(map.lines.size());
            if (in_own) map.own_regions.back().end = first;  // opened again before it closed
            in_own = false;
            if (body == own.off_alone || marked) {
                in_own = true;
                own_on = marked ? own.on_marked : own.on_alone;
                map.own_regions.push_back(OwnRegion{first, first, source_bytes(source, marked ? following : source), {}});
                if (marked) {  // a comment line
                    scan_line_strings(following.text, strings, &brackets);
                    ++i;
                    source = following;
                }
                continue;
            }
            in_other = true;
            flags = kFencedByOthers;
        } else if (marker == FmtMarker::On) {
            if (!in_other && in_own && body == own_on) {
                in_own = false;
                map.own_regions.back().end = static_cast<std::uint32_t>(map.lines.size());
                map.own_regions.back().on = source_bytes(source, source);
                continue;
            }
            in_other = false;
            flags = kFencedByOthers;
        } else if (in_other) {
            flags = kFencedByOthers;
        }

        const auto k = static_cast<std::uint32_t>(map.lines.size());
        std::string_view kept = line;
        if (!own.skip_mark.empty() && !begins_in_string && !in_other && !in_zorbel_off && !comment) {
            kept = without_skip_mark(line, own.skip_mark);
            if (kept.size() != line.size()) flags |= kOwnMark;
        }
        continues_line.push_back(continues ? 1 : 0);
        map.lines.push_back(kept);
        map.ending_kinds.push_back(ending_kind(source.ending));
        map.source_lines.push_back(static_cast<std::uint32_t>(i + 1));
        map.flags.push_back(static_cast<std::uint16_t>(flags | (begins_in_string ? kInString : 0)));
        in_string.push_back(begins_in_string ? 1 : 0);

        if (continues && current != kNone) {
            unit_of.push_back(current);
            units[current].last = k;
            continue;
        }
        if (body.empty() || comment) {
            // Between statements; a comment among decorators stays with them.
            unit_of.push_back(decorating ? current : kNone);
            if (decorating) {
                units[current].last = k;
            } else {
                map.flags[k] |= kFenceable;
            }
            continue;
        }
        std::string_view head;
        tokenize_views(body, &head, 1);
        if (head == "@") {
            if (!decorating) {
                current = static_cast<std::uint32_t>(units.size());
                units.push_back(Unit{k, k, k});
                decorating = true;
            }
        } else if (decorating) {
            decorating = false;
            units[current].head = k;
        } else {
            current = static_cast<std::uint32_t>(units.size());
            units.push_back(Unit{k, k, k});
        }
        unit_of.push_back(current);
        units[current].last = k;
    }

    const std::size_t n = map.lines.size();
    if (in_own) map.own_regions.back().end = static_cast<std::uint32_t>(n);  // the text ends inside it
    map.first.resize(n);
    map.last.resize(n);
    map.logical_last.resize(n);
    for (std::size_t k = n; k-- > 0;) {
        map.logical_last[k] = k + 1 < n && continues_line[k + 1] != 0 ? map.logical_last[k + 1]
                                                                       : static_cast<std::uint32_t>(k);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t u = unit_of[k];
        map.first[k] = u == kNone ? static_cast<std::uint32_t>(k) : units[u].first;
        map.last[k] = u == kNone ? static_cast<std::uint32_t>(k) : units[u].last;
    }

    std::vector<std::string_view> scratch;
    const Unit* previous = nullptr;
    for (const Unit& u : units) {
        std::array<std::string_view, 2> head{};
        tokenize_views(content(map.lines[u.head]), head.data(), 2);
        std::uint16_t flags = 0;
        const bool compound = opens_compound(head[0]);
        const bool maybe_case = head[0] == "case" && !head[1].empty() &&
                                !one_of(head[1], {":", "=", ".", ",", ")", "]", "}"});
        if (compound || maybe_case) {
            const HeaderColon colon = find_header_colon(map.lines, in_string, u.head, u.last, scratch);
            if (compound && colon.found && colon.body) flags |= kOneLiner;
            if (colon.found && !colon.body) flags |= kOpensBlock;
            if (opens_clause(head[0]) || (maybe_case && colon.found)) flags |= kClause;
        }
        if ((flags & kClause) == 0) {
            if (!opens_block_after_blank(map, in_string, u.first)) flags |= kFenceable;
        } else if (previous != nullptr && previous->last + 1 == u.first &&
                   (map.flags[previous->first] & (kOneLiner | kFenceable)) ==
                       (kOneLiner | kFenceable)) {
            const std::string_view a = map.lines[previous->first];
            const std::string_view b = map.lines[u.first];
            if (a.substr(0, skip_spaces_and_tabs(a, 0)) == b.substr(0, skip_spaces_and_tabs(b, 0))) {
                flags |= kFenceable | kJoinsPrevious;
            }
        }
        map.flags[u.first] |= flags;
        if (head[0] == "import" || head[0] == "from") {
            for (std::uint32_t k = u.head; k <= u.last; ++k) map.flags[k] |= kImport;
        }
        previous = &u;
    }

    map.fenced_before.resize(n + 1);
    map.fenced_before[0] = 0;
    for (std::size_t k = 0; k < n; ++k) {
        map.fenced_before[k + 1] = map.fenced_before[k] + ((map.flags[k] & kFencedByOthers) != 0);
    }
    return map;
}

}  // namespace zorbel::lexical
