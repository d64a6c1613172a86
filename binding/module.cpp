// The Python module `_zorbel`: registers PythonLineTokenizer and its methods.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "zorbel/align.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace py = pybind11;
using zorbel::PythonLineTokenizer;

namespace {

zorbel::Style style_named(const std::string& name, bool fences) {
    if (name == "pep8") return zorbel::pep8_style(fences);
    if (name == "grid") return zorbel::grid_style(fences);
    throw py::value_error("unknown style '" + name + "'; use 'pep8' or 'grid'");
}

}  // namespace

PYBIND11_MODULE(_zorbel, m) {
    m.doc() = "A module that wraps PythonLineTokenizer using pybind11";

    // The text is read in place as a view of its UTF-8 bytes.
    m.def(
        "align",
        [](std::string_view code, bool fences, const std::string& style) {
            return zorbel::align(code, style_named(style, fences));
        },
        "Align the similar lines of a Python source text into columns.\n\n"
        "style 'pep8' keeps the source's spacing, pads only where a space stands and "
        "copies every other line byte for byte; style 'grid' lays aligned lines out as "
        "PythonLineTokenizer.reformat_buffer does. Lines end where Python ends them "
        "(CR LF, CR or LF), and every line comes back with its own ending; a fence line "
        "added next to a line takes that line's ending. With fences=True every aligned "
        "block is enclosed in fmt: off / fmt: on comment lines. The result is not "
        "checked to be the same program.",
        py::arg("code"), py::kw_only(), py::arg("fences") = false, py::arg("style") = "pep8");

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
        // bytes, which Python keeps alive for the call: nothing is copied.
        .def("reformat_buffer", &PythonLineTokenizer::reformat_text,
             "Reformat a code buffer, grouping lines with matching token patterns and "
             "indentation into blocks and aligning them into evn columns.",
             py::arg("code"), py::arg("add_fmt_tag") = false, py::arg("debug") = false)
        .def("reformat_lines", &PythonLineTokenizer::reformat_line_views,
             "Reformat a code buffer (given as a vector of lines) by grouping lines with "
             "matching token patterns and indentation into blocks and aligning them into "
             "columns.",
             py::arg("lines"), py::arg("add_fmt_tag") = false, py::arg("debug") = false);
}
