#include "lexical/token_class.hpp"
#include "zorbel/python_line_tokenizer.hpp"

namespace zorbel {

bool PythonLineTokenizer::tokens_match(const TokenList& a, const TokenList& b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TokenClass ca = lexical::classify_token(a[i]);
        if (ca != lexical::classify_token(b[i])) return false;
        if (ca == TokenClass::Other && a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace zorbel
