#include "lexical/string_scan.hpp"

#include "lexical/byte_search.hpp"

namespace zorbel::lexical {

std::size_t scan_string_end(std::string_view line, std::size_t quote) {
    const std::size_t n = line.size();
    const unsigned char q = static_cast<unsigned char>(line[quote]);
    const bool triple = quote + 2 < n && line[quote + 1] == line[quote] && line[quote + 2] == line[quote];
    // Only the quote and a backslash (which takes the next byte with it) matter.
    std::size_t i = quote + (triple ? 3 : 1);
    while (true) {
        i = find_either(line, i, q, '\\');
        if (i >= n) return i;
        if (line[i] == '\\') {
            i += 2;
        } else if (!triple) {
            return i + 1;
        } else if (i + 2 < n && line[i + 1] == line[i] && line[i + 2] == line[i]) {
            return i + 3;
        } else {
            ++i;
        }
    }
}

}  // namespace zorbel::lexical
