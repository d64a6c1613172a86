#include "lexical/fmt_markers.hpp"

#include <cstddef>

#include "lexical/char_class.hpp"

namespace zorbel::lexical {

namespace {

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

}  // namespace

FmtMarker fmt_marker(std::string_view line) {
    std::size_t i = skip_blanks(line, 0);
    if (i >= line.size() || line[i] != '#') return FmtMarker::None;
    i = skip_blanks(line, i + 1);
    std::string_view rest = line.substr(i);
    if (rest.substr(0, 4) != "fmt:") return FmtMarker::None;
    rest = rest.substr(skip_blanks(rest, 4));
    while (!rest.empty() && is_space(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    if (rest == "off") return FmtMarker::Off;
    if (rest == "on") return FmtMarker::On;
    return FmtMarker::None;
}

}  // namespace zorbel::lexical
