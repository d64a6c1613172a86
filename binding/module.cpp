// The Python module `_zorbel`: registers PythonLineTokenizer and its methods.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "zorbel/align.hpp"
#include "zorbel/python_line_tokenizer.hpp"
#include "zorbel/verify.hpp"
#include "verify/python_tokens.hpp"
#include "lexical/open_brackets.hpp"
#include "lexical/string_state.hpp"
#include "verify/version_rules.hpp"

namespace py = pybind11;
using zorbel::PythonLineTokenizer;

namespace {

zorbel::FenceSpelling spelling_named(const std::string& name) {
    if (name == "skip") return zorbel::FenceSpelling::Skip;
    if (name == "module") return zorbel::FenceSpelling::Module;
    if (name == "black") return zorbel::FenceSpelling::Black;
    throw py::value_error("unknown fence style '" + name + "'; use 'skip', 'module' or 'black'");
}

// `fences`: true adds protection, false removes zorbel's own, none keeps
// what the text holds.
zorbel::Style style_named(const std::string& name, std::optional<bool> fences,
                          const std::string& fence_style, int fence_min_lines) {
    const zorbel::FenceSpelling spelling = spelling_named(fence_style);
    if (fence_min_lines < 1) throw py::value_error("fence_min_lines must be at least 1");
    if (name == "pep8" || name == "sections") {
        zorbel::Style style = name == "pep8" ? zorbel::pep8_style(fences.value_or(false), spelling)
                                             : zorbel::sections_style(fences.value_or(false), spelling);
        style.keep_own_fences = !fences.has_value();
        style.fence_min_lines = static_cast<std::size_t>(fence_min_lines);
        return style;
    }
    if (name == "grid") return zorbel::grid_style(fences.value_or(false), spelling);
    throw py::value_error("unknown style '" + name + "'; use 'pep8', 'sections' or 'grid'");
}

constexpr std::pair<const char*, zorbel::AlignKind> kAlignKinds[] = {
    {"assign", zorbel::AlignKind::Assign},   {"annotation", zorbel::AlignKind::Annotation},
    {"key", zorbel::AlignKind::Key},         {"row", zorbel::AlignKind::Row},
    {"comment", zorbel::AlignKind::Comment}, {"parameter", zorbel::AlignKind::Parameter},
};

// The bitmask of the anchor kinds named.
std::uint8_t kinds_named(const std::vector<std::string>& names) {
    std::uint8_t kinds = 0;
    for (const std::string& name : names) {
        bool known = false;
        for (const auto& [kind_name, kind] : kAlignKinds) {
            if (name == kind_name) {
                kinds |= static_cast<std::uint8_t>(kind);
                known = true;
            }
        }
        if (!known) {
            throw py::value_error("unknown alignment kind '" + name +
                                  "'; use assign, annotation, key, row, comment or parameter");
        }
    }
    return kinds;
}

// "py38" ... "py314": the Python version whose lexical rules apply.
zorbel::PythonVersion version_named(const std::string& name) {
    int minor = -1;
    if (name.size() >= 4 && name.compare(0, 3, "py3") == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos && name.size() <= 5) {
        minor = std::stoi(name.substr(3));
    }
    if (minor < zorbel::verify::kOldestMinor || minor > zorbel::verify::kNewestMinor) {
        throw py::value_error("unknown target version '" + name + "'; use py38 to py314");
    }
    return zorbel::PythonVersion{3, minor};
}

const char* verdict_name(zorbel::Verdict verdict) {
    switch (verdict) {
        case zorbel::Verdict::Same: return "same";
        case zorbel::Verdict::Different: return "different";
        case zorbel::Verdict::Undecided: return "undecided";
    }
    return "undecided";
}

// A text as a view of its UTF-8 bytes, plus the object that holds them. The
// core runs without the interpreter lock, while another thread may resize or
// change a bytearray: a bytearray's bytes are copied first. A bytes object's
// bytes and an ASCII str's characters (its UTF-8) cannot change, and are
// read in place. Any other str is encoded into a bytes object of its own,
// which the call drops when it is done: asking a str for its UTF-8 in place
// would make Python keep that copy as long as the str lives.
struct HeldText {
    std::string_view view;
    py::object owner;
};

// `item` itself, or a bytes copy of it when it is a bytearray, or its UTF-8
// as a new bytes object when it is a str that is not ASCII. A null object
// (the error cleared) when a str's UTF-8 cannot be had (a lone surrogate).
py::object unchanging(py::handle item) {
    if (PyByteArray_Check(item.ptr())) {
        return py::bytes(PyByteArray_AS_STRING(item.ptr()),
                         static_cast<py::ssize_t>(PyByteArray_GET_SIZE(item.ptr())));
    }
    if (PyUnicode_Check(item.ptr())) {
#if !defined(PYPY_VERSION)
#if PY_VERSION_HEX < 0x030C0000
        if (PyUnicode_READY(item.ptr()) != 0) {
            PyErr_Clear();
            return py::object();
        }
#endif
        // An ASCII str's characters are its UTF-8: Python hands them out
        // without a copy.
        if (PyUnicode_IS_ASCII(item.ptr())) return py::reinterpret_borrow<py::object>(item);
#endif
        py::object encoded = py::reinterpret_steal<py::object>(PyUnicode_AsUTF8String(item.ptr()));
        if (!encoded) PyErr_Clear();
        return encoded;
    }
    return py::reinterpret_borrow<py::object>(item);
}

// Whether unchanging(item) is another object than `item`.
bool replaced(py::handle item) {
    if (PyByteArray_Check(item.ptr())) return true;
    if (!PyUnicode_Check(item.ptr())) return false;
#if defined(PYPY_VERSION)
    return true;
#else
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(item.ptr()) != 0) {
        PyErr_Clear();
        return true;
    }
#endif
    return !PyUnicode_IS_ASCII(item.ptr());
#endif
}

// The lines of `reformat_lines` as views of their UTF-8 bytes, plus a tuple
// that owns every line: another thread may change the caller's list while
// the core runs, and the tuple keeps each viewed string alive (and each
// bytearray's bytes as a copy, each str's that is not ASCII as a bytes
// object of its UTF-8) until the call returns.
struct HeldLines {
    std::vector<std::string_view> views;
    py::object owner;
};

// Where a text stands between its lines: inside a string literal, inside
// brackets, after a continuation backslash, or at the start of a statement.
struct LineScanner {
    zorbel::lexical::StringState strings;
    zorbel::lexical::OpenBrackets brackets;
    bool continued = false;

    bool at_statement_start() const {
        return !strings.inside() && brackets.depth() == 0 && !continued;
    }
};

}  // namespace

namespace pybind11::detail {

template <>
struct type_caster<HeldLines> {
    using Views = make_caster<std::vector<std::string_view>>;
    PYBIND11_TYPE_CASTER(HeldLines, Views::name);

    // Accepts what the caster of std::vector<std::string_view> accepts, with
    // the same conversion errors, by loading from a tuple of the same items.
    bool load(handle src, bool convert) {
        if (!isinstance<sequence>(src) || isinstance<bytes>(src) || isinstance<str>(src)) {
            return false;
        }
        object held;
        try {
            held = reinterpret_steal<object>(PySequence_Tuple(src.ptr()));
        } catch (...) {
            return false;
        }
        if (!held) {
            PyErr_Clear();
            return false;
        }
        const auto count = PyTuple_GET_SIZE(held.ptr());
        for (py::ssize_t i = 0; i < count; ++i) {
            if (!replaced(PyTuple_GET_ITEM(held.ptr(), i))) continue;
            // A fresh tuple: the one made from a tuple may be the caller's own.
            tuple copy(count);
            for (py::ssize_t j = 0; j < count; ++j) {
                object item = unchanging(PyTuple_GET_ITEM(held.ptr(), j));
                if (!item) return false;
                copy[static_cast<std::size_t>(j)] = std::move(item);
            }
            held = std::move(copy);
            break;
        }
        Views views;
        if (!views.load(held, convert)) {
            return false;
        }
        value.views = cast_op<std::vector<std::string_view>&&>(std::move(views));
        value.owner = std::move(held);
        return true;
    }
};

template <>
struct type_caster<HeldText> {
    using View = make_caster<std::string_view>;
    PYBIND11_TYPE_CASTER(HeldText, View::name);

    // Accepts what the caster of std::string_view accepts.
    bool load(handle src, bool convert) {
        object owner = unchanging(src);
        if (!owner) return false;
        View view;
        if (!view.load(owner, convert)) return false;
        value.view = cast_op<std::string_view>(view);
        value.owner = std::move(owner);
        return true;
    }
};

}  // namespace pybind11::detail

namespace {

// `text` as the check reads it: a str or bytes-like object; a str that UTF-8
// cannot encode (a lone surrogate) is refused with ValueError.
HeldText text_to_check(py::handle text, const char* which) {
    py::detail::make_caster<HeldText> caster;
    if (caster.load(text, true)) return py::detail::cast_op<HeldText>(std::move(caster));
    PyErr_Clear();
    if (PyUnicode_Check(text.ptr())) {
        throw py::value_error(std::string("the ") + which +
                              " holds a character that UTF-8 cannot encode (a lone surrogate)");
    }
    throw py::type_error(std::string("the ") + which + " must be str or bytes, not " +
                         std::string(py::str(py::type::handle_of(text).attr("__name__"))));
}

}  // namespace

PYBIND11_MODULE(_zorbel, m) {
    m.doc() = "A module that wraps PythonLineTokenizer using pybind11";

    // The text is read in place as a view of its UTF-8 bytes.
    m.def(
        "align",
        [](HeldText& code, std::optional<bool> fences, const std::string& style,
           const std::string& fence_style,
           std::optional<std::vector<zorbel::LineRange>> line_ranges, long long line_length,
           int fence_min_lines, std::optional<std::vector<std::string>> align) {
            if (line_length < 1) throw py::value_error("line_length must be at least 1");
            zorbel::Style chosen = style_named(style, fences, fence_style, fence_min_lines);
            if (align) chosen.sections.kinds = kinds_named(*align);
            chosen.line_length = static_cast<std::size_t>(line_length);
            zorbel::LineSelection selection;
            selection.fmt_skip = true;
            if (line_ranges) {
                for (const zorbel::LineRange& r : *line_ranges) {
                    if (r.first < 1 || r.second < r.first) {
                        throw py::value_error(
                            "line_ranges: each range is (start, end) with 1 <= start <= end");
                    }
                }
                selection.ranges = std::move(*line_ranges);
                // An empty list selects no line at all.
                if (selection.ranges.empty()) selection.ranges.emplace_back(0, 0);
            }
            std::string aligned;
            {
                // The core runs without the interpreter lock; `code` stays alive for the call.
                py::gil_scoped_release release;
                aligned = zorbel::align(code.view, chosen, selection);
            }
            code.owner = py::object();  // an encoded copy goes before the result is made a str
            return aligned;
        },
        "Align the similar lines of a Python source text into columns.\n\n"
        "style 'sections' keeps the source's spacing, pads only where a space stands and "
        "copies every other line byte for byte; it aligns every run of two lines or more of "
        "one kind (assignments, annotations, dict keys, table rows, trailing comments). "
        "Style 'pep8' does the same for what reads as a table only: dict keys, table rows "
        "and trailing comments by default, runs of three lines or more aligned whole, "
        "brackets aligned whole, only gaps that hold a space padded, no one-column steps, "
        "no steps of a function body, no call statements, a cap on the gap, and a section "
        "already aligned by hand is left as written. align, a list of kinds among "
        "'assign', 'annotation', 'key', 'row', 'comment' and 'parameter', chooses what "
        "either style aligns (default: all, and 'key', 'row' and 'comment' in 'pep8'). Style 'grid' lays aligned lines out as "
        "PythonLineTokenizer.reformat_buffer does. Lines end where Python ends them "
        "(CR LF, CR or LF), and every line comes back with its own ending; a fence line "
        "added next to a line takes that line's ending. With fences=True aligned blocks "
        "are protected from formatters as fence_style says: 'skip' (a trailing "
        "'# zorbel  # fmt: skip' on the last line of each protected statement), 'module' "
        "(#             fmt: off / on lines) or 'black' (# fmt: off / on lines). In style "
        "'pep8' protection goes on whole statements and only on blocks in which at least "
        "fence_min_lines lines got padding, and zorbel's own fences and marks are aligned "
        "again; fences=False removes zorbel's own fences and marks, fences=None keeps "
        "them and adds none. A line whose trailing comment is '# fmt: skip' or "
        "'# zorbel: skip' is kept as it is and ends the group before it, and lines from "
        "'# zorbel: off' to '# zorbel: on' are kept as written. In styles 'pep8' and 'sections' no line is padded past line_length "
        "display columns. With line_ranges, a list of (start, end) "
        "pairs of 1-based, inclusive line numbers, only the groups of lines that touch "
        "those lines are aligned; every other line is copied byte for byte. The result is "
        "not checked to be the same program.",
        py::arg("code"), py::kw_only(), py::arg("fences") = false, py::arg("style") = "pep8",
        py::arg("fence_style") = "module", py::arg("line_ranges") = py::none(),
        py::arg("line_length") = 88, py::arg("fence_min_lines") = 1,
        py::arg("align") = py::none());

    m.def(
        "verify_tokens",
        [](py::handle source_object, py::handle result_object,
           const std::optional<std::string>& target_version) {
            const HeldText source = text_to_check(source_object, "source");
            const HeldText result = text_to_check(result_object, "result");
            const zorbel::PythonVersion version =
                target_version ? version_named(*target_version)
                               : zorbel::PythonVersion{3, zorbel::verify::kOldestMinor};
            zorbel::VerifyResult found;
            {
                py::gil_scoped_release release;
                found = zorbel::verify_same_tokens(source.view, result.view, version);
            }
            return py::make_tuple(verdict_name(found.verdict), found.source_line,
                                  found.result_line, found.detail);
        },
        "Whether result is the same program as source, from their tokens, under the lexical "
        "rules of every Python from target_version ('py38' to 'py314'; None: from py38) to "
        "3.14: 'same' only when it is under each. Token kinds "
        "and texts must be equal (strings and whole f-strings byte for byte), with the same "
        "NEWLINE, INDENT and DEDENT structure and the same comments (trailing white space "
        "aside), except that the result may add or drop zorbel's own fence comments. Returns "
        "(verdict, source_line, result_line, detail): verdict 'same', 'different' (the lines "
        "of the first difference) or 'undecided' (a text the tokenizer cannot read; detail "
        "says why).",
        py::arg("source"), py::arg("result"), py::kw_only(),
        py::arg("target_version") = py::none());

    m.def(
        "python_tokens",
        [](py::handle code_object, const std::string& target_version) {
            const HeldText code = text_to_check(code_object, "code");
            zorbel::verify::TokenStream stream(code.view, version_named(target_version));
            py::list tokens;
            zorbel::verify::Token token;
            while (stream.next(token)) {
                const std::string_view kind = zorbel::verify::kind_name(token.kind);
                tokens.append(py::make_tuple(py::str(kind.data(), kind.size()),
                                             py::str(token.text.data(), token.text.size()),
                                             token.line));
            }
            if (stream.failed()) {
                throw py::value_error("line " + std::to_string(stream.line()) + ": " +
                                      stream.error());
            }
            return tokens;
        },
        "The tokens of code as (kind, text, line) tuples, read by the equivalence check's own "
        "tokenizer under the rules of target_version; kinds are named as in the tokenize "
        "module. Raises ValueError where the text cannot be tokenized.",
        py::arg("code"), py::kw_only(), py::arg("target_version") = "py312");

    m.def(
        "token_error",
        [](const HeldText& code, const std::string& target_version)
            -> std::optional<std::pair<std::size_t, std::string>> {
            const zorbel::PythonVersion version = version_named(target_version);
            py::gil_scoped_release release;
            zorbel::verify::TokenStream stream(code.view, version);
            zorbel::verify::Token token;
            while (stream.next(token)) {
            }
            if (!stream.failed()) return std::nullopt;
            return std::make_pair(stream.line(), stream.error());
        },
        "Where the equivalence check's tokenizer stops reading code under the rules of "
        "target_version, in one pass that keeps no token: (line where it stopped, message) "
        "for a text Python cannot tokenize (an unclosed bracket or string at the end, an "
        "unindent that matches no outer level, ...), None for one it can.",
        py::arg("code"), py::kw_only(), py::arg("target_version") = "py312");

    py::class_<LineScanner>(m, "LineScanner",
                            "Follows the string literals, brackets and continuation "
                            "backslashes of a text line by line, by the aligner's own rules.")
        .def(py::init<>())
        .def(
            "scan",
            [](LineScanner& self, const HeldText& line) {
                const zorbel::lexical::LineStrings found =
                    zorbel::lexical::scan_line_strings(line.view, self.strings, &self.brackets);
                self.continued = found.ends_with_continuation;
                return std::make_tuple(static_cast<bool>(found.begins_in_string),
                                       static_cast<bool>(found.ends_in_string));
            },
            "Read one line (without its line feed) from where the text stands and move past "
            "it; returns (begins_in_string, ends_in_string).",
            py::arg("line"))
        .def_property_readonly("at_statement_start", &LineScanner::at_statement_start,
                               "Whether the next line begins a statement: outside any "
                               "string, bracket and continued line.")
        .def_property_readonly(
            "depth", [](const LineScanner& self) { return self.brackets.depth(); },
            "How many brackets are open.");

    py::class_<PythonLineTokenizer>(m, "PythonLineTokenizer")
        .def(py::init<>())
        .def("tokenize", &PythonLineTokenizer::tokenize, "Tokenize a single line of Python code")
        .def("format_tokens", &PythonLineTokenizer::format_tokens,
             "Format tokens by prepending delimiters based on Black-like spacing heuristics")
        .def("join_tokens", &PythonLineTokenizer::join_tokens,
             "Join tokens into a valid Python code line using Black-like heuristics. "
             "If skip_formatting is true, assume tokens are already formatted.",
             py::arg("tokens"), py::arg("widths") = std::vector<std::int32_t>{},
             py::arg("justifications") = std::vector<char>{},
             py::arg("skip_formatting") = false)
        .def("tokens_match", &PythonLineTokenizer::tokens_match,
             "Compare two token vectors using wildcards for identifiers, strings, and numerics")
        .def("is_oneline_statement", &PythonLineTokenizer::is_oneline_statement,
             "Check if a line is an oneline statement", py::arg("tokens"))
        // The text and the lines are converted to views of their UTF-8
        // bytes, which Python keeps alive for the call: only a bytearray's
        // bytes are copied. The core runs without the interpreter lock, so
        // that threads can align in parallel; arguments are read and results
        // built with it.
        .def("reformat_buffer",
             [](const PythonLineTokenizer& self, HeldText& code, bool add_fmt_tag, bool debug) {
                 std::string text;
                 {
                     py::gil_scoped_release release;
                     text = self.reformat_text(code.view, add_fmt_tag, debug);
                 }
                 code.owner = py::object();  // an encoded copy goes before the result is made a str
                 return text;
             },
             "Reformat a code buffer, grouping lines with matching token patterns and "
             "indentation into blocks and aligning them into evn columns.",
             py::arg("code"), py::arg("add_fmt_tag") = false, py::arg("debug") = false)
        .def("reformat_lines",
             [](const PythonLineTokenizer& self, const HeldLines& lines, bool add_fmt_tag,
                bool debug) {
                 py::gil_scoped_release release;
                 return self.reformat_line_views(lines.views, add_fmt_tag, debug);
             },
             "Reformat a code buffer (given as a vector of lines) by grouping lines with "
             "matching token patterns and indentation into blocks and aligning them into "
             "columns.",
             py::arg("lines"), py::arg("add_fmt_tag") = false, py::arg("debug") = false);
}
