// A growing run of token views that reuses its storage: the tokenizer
// writes straight into room made beforehand, without a check per token.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zorbel::lexical {

class TokenBuffer {
public:
    std::size_t size() const { return size_; }
    const std::string_view* data() const { return slots_.data(); }

    // Room for `n` more tokens after the current ones.
    std::string_view* make_room(std::size_t n) {
        if (slots_.size() - size_ < n) slots_.resize(std::max(size_ + n, 2 * slots_.size()));
        return slots_.data() + size_;
    }
    // Keeps `n` tokens written into the room.
    void commit(std::size_t n) { size_ += n; }

    // Drops the first `n` tokens; the rest move to the front.
    void erase_front(std::size_t n) {
        std::copy(slots_.begin() + static_cast<std::ptrdiff_t>(n),
                  slots_.begin() + static_cast<std::ptrdiff_t>(size_), slots_.begin());
        size_ -= n;
    }

private:
    std::vector<std::string_view> slots_;  // storage; the first size_ are tokens
    std::size_t size_ = 0;
};

}  // namespace zorbel::lexical
