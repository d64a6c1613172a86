// Reformats a list of files with the core alone and writes every result to
// one output file, so that two builds of the core (another CPU, another
// compiler flag) can be compared byte for byte.
//
//   reformat_files LIST OUT [--style NAME]...     (default: every style built in)
//   reformat_files --styles                        prints the styles built in
//
// LIST holds one path per line. For each path, each style and each fence
// setting (off, then on) OUT gets one record:
//
//   PATH \t STYLE \t FENCES \t ok|error \t LENGTH \n BYTES \n
//
// where BYTES is the result (or the message of the exception the core threw)
// and LENGTH its size in bytes. A file that cannot be read ends the run with
// exit status 1.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "zorbel/align.hpp"
#include "zorbel/python_line_tokenizer.hpp"
#include "zorbel/style.hpp"

namespace {

// The styles this build of the core has: "grid" is the class's own layout
// (reformat_buffer); the others go through the module-level align().
std::vector<std::string> known_styles() { return {"grid", "pep8"}; }

std::string reformat(const std::string& text, const std::string& style, bool fences) {
    if (style == "grid") return zorbel::PythonLineTokenizer().reformat_buffer(text, fences, false);
    if (style == "pep8") return zorbel::align(text, zorbel::pep8_style(fences), zorbel::LineSelection{});
    throw std::invalid_argument("unknown style " + style);
}

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> known = known_styles();
    if (argc == 2 && std::strcmp(argv[1], "--styles") == 0) {
        for (const std::string& s : known) std::printf("%s\n", s.c_str());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIST OUT [--style NAME]... | --styles\n", argv[0]);
        return 2;
    }
    std::vector<std::string> styles;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--style") != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s LIST OUT [--style NAME]...\n", argv[0]);
            return 2;
        }
        styles.emplace_back(argv[++i]);
    }
    if (styles.empty()) styles = known;

    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::string path, text;
    while (std::getline(list, path)) {
        if (path.empty()) continue;
        if (!read_file(path, text)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 1;
        }
        for (const std::string& style : styles) {
            for (const bool fences : {false, true}) {
                std::string result;
                const char* status = "ok";
                try {
                    result = reformat(text, style, fences);
                } catch (const std::exception& e) {
                    status = "error";
                    result = e.what();
                }
                std::fprintf(out, "%s\t%s\t%d\t%s\t%zu\n", path.c_str(), style.c_str(),
                             fences ? 1 : 0, status, result.size());
                std::fwrite(result.data(), 1, result.size(), out);
                std::fputc('\n', out);
            }
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
