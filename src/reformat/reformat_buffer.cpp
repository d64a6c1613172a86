#include <string_view>

#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

std::string PythonLineTokenizer::reformat_buffer(const std::string& code,
                                                 bool add_fmt_tag,
                                                 bool debug) const {
    // Split on line feeds: a final line feed ends the last line and starts
    // no further one; bytes after the last line feed form a final line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < code.size()) {
        std::size_t end = code.find('\n', start);
        if (end == std::string::npos) end = code.size();
        lines.emplace_back(code, start, end - start);
        start = end + 1;
    }

    const std::vector<std::string> result = reformat_lines(lines, add_fmt_tag, debug);

    std::size_t total = 0;
    for (const std::string& line : result) total += line.size() + 1;
    std::string text;
    text.reserve(total);
    for (const std::string& line : result) {
        text.append(line);
        text.push_back('\n');
    }
    return text;
}

}  // namespace zorbel
