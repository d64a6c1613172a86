// Where output lines go: one text with a line feed after every line (for
// reformat_buffer), one text in which every line carries the line ending it
// is given (for align), or a list of line strings (for reformat_lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorbel::layout {

class LineSink {
public:
    // Every line is followed by a line feed.
    explicit LineSink(std::string& text) : text_(&text) {}
    // Every line is followed by the ending it is closed with. A line closed
    // without one (the last line of a text that ends without a line break)
    // gets the last ending written before it when another line follows it,
    // so that it stays without an ending only at the end of the text.
    struct KeepEndings {};
    LineSink(std::string& text, KeepEndings) : text_(&text), keep_endings_(true) {}
    explicit LineSink(std::vector<std::string>& lines) : lines_(&lines) {}

    // Starts an output line and returns the string to append its bytes to.
    // Bytes already in that string belong to earlier lines.
    std::string& open() {
        if (text_ == nullptr) return lines_->emplace_back();
        if (unterminated_) {
            text_->append(last_ending_);
            unterminated_ = false;
        }
        return *text_;
    }
    // Ends the line opened last, with `ending` when endings are kept.
    void close(std::string_view ending = {}) {
        if (text_ == nullptr) return;
        if (!keep_endings_) {
            text_->push_back('\n');
        } else if (ending.empty()) {
            unterminated_ = true;
        } else {
            text_->append(ending);
            last_ending_ = ending;
        }
    }

    // A whole line made of `a` followed by `b`, ended by `ending`.
    void line(std::string_view a, std::string_view b = {}, std::string_view ending = {}) {
        std::string& s = open();
        s.append(a);
        if (!b.empty()) s.append(b);
        close(ending);
    }

private:
    std::string* text_ = nullptr;
    std::vector<std::string>* lines_ = nullptr;
    bool keep_endings_ = false;
    bool unterminated_ = false;
    std::string_view last_ending_ = "\n";
};

}  // namespace zorbel::layout
