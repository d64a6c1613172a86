/*
 * Walks two token lists in step up to the first mismatch; the list version passes views to the
 * pointer version.
 */
#include "lexical/tokens_match.hpp"

#include "lexical/token_class.hpp"
#include "lexical/token_views.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel::lexical {

bool tokens_match(const std::string_view* a, const std::string_view* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const TokenClass ca = classify_token(a[i]);
        if (ca != classify_token(b[i])) return false;
        // Classes are equal here, so testing one suffices: `x = 1` matches `y = 22` but not `x +
        // 1`.
        if (ca == TokenClass::Other && a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace zorbel::lexical

namespace zorbel {

bool PythonLineTokenizer::tokens_match(const TokenList& a, const TokenList& b) const {
    // One count serves both arrays below, so unequal lengths must stop here.
    if (a.size() != b.size()) return false;
    return lexical::tokens_match(lexical::token_views(a).data(), lexical::token_views(b).data(),
                                 a.size());
}

}  // namespace zorbel
