// Where output lines go: one text with a line feed after every line (for
// reformat_buffer), or a list of line strings (for reformat_lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorbel::layout {

class LineSink {
public:
    explicit LineSink(std::string& text) : text_(&text) {}
    explicit LineSink(std::vector<std::string>& lines) : lines_(&lines) {}

    // Starts an output line and returns the string to append its bytes to.
    // Bytes already in that string belong to earlier lines.
    std::string& open() { return text_ != nullptr ? *text_ : lines_->emplace_back(); }
    // Ends the line opened last.
    void close() {
        if (text_ != nullptr) text_->push_back('\n');
    }

    // A whole line made of `a` followed by `b`.
    void line(std::string_view a, std::string_view b = {}) {
        std::string& s = open();
        s.append(a);
        if (!b.empty()) s.append(b);
        close();
    }

private:
    std::string* text_ = nullptr;
    std::vector<std::string>* lines_ = nullptr;
};

}  // namespace zorbel::layout
