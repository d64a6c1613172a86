// Proving that a result is the same program as its source, from Python's
// tokens alone, in one pass over both texts. The check has its own
// tokenizer (src/verify) and shares no code with the aligner's lexical scans,
// so a fault in one cannot hide itself in the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorbel {

// A Python version whose lexical rules apply: 3.8 to 3.14 (the rules that
// differ are listed in src/verify/version_rules.hpp).
struct PythonVersion {
    int major = 3;
    int minor = 12;
};

enum class Verdict {
    Same,       // the same tokens: the same program
    Different,  // the result is another program, or loses a comment
    Undecided,  // a text the tokenizer cannot read; another check must decide
};

struct VerifyResult {
    Verdict verdict = Verdict::Same;
    std::size_t source_line = 0;  // 1-based; 0 for Same
    std::size_t result_line = 0;
    std::string detail;  // what differs, or why the check cannot decide
};

// Compares the tokens of `source` and `result` (UTF-8; lines end at CR LF, CR
// or LF): token kinds and texts, strings and whole f-strings byte for byte,
// the NEWLINE/INDENT/DEDENT structure, and comments (trailing white space
// aside), except that the result may add or drop zorbel's own fence comments.
// Blank lines and the white space between tokens are free. Same means the
// same under the rules of every version from `oldest` to 3.14. Linear time,
// memory bounded by the nesting depth.
VerifyResult verify_same_tokens(std::string_view source, std::string_view result,
                                PythonVersion oldest);

}  // namespace zorbel
