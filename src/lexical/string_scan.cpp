#include "lexical/string_scan.hpp"

namespace zorbel::lexical {

std::size_t scan_string_end(std::string_view line, std::size_t quote) {
    const std::size_t n = line.size();
    const char q = line[quote];

    if (quote + 2 < n && line[quote + 1] == q && line[quote + 2] == q) {
        std::size_t i = quote + 3;
        while (i < n) {
            if (line[i] == '\\') {
                i += 2;
            } else if (i + 2 < n && line[i] == q && line[i + 1] == q && line[i + 2] == q) {
                return i + 3;
            } else {
                i += 1;
            }
        }
        return i;
    }

    std::size_t j = quote + 1;
    while (j < n) {
        if (line[j] == '\\') {
            j += 2;
        } else {
            j += 1;
            if (line[j - 1] == q) return j;
        }
    }
    return j;
}

}  // namespace zorbel::lexical
