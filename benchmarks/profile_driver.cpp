// Profiling driver: runs reformat_buffer over every .py file below a directory,
// file by file, like the benchmark's main figure but without Python, so that a
// profiler sees only the core. See benchmarks/README.md. With --align it runs
// `align` in the pep8 style instead (the module's default), fences off.
//
//   profile_driver DIR [REPEATS] [--fences | --align]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zorbel/align.hpp"
#include "zorbel/python_line_tokenizer.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [REPEATS] [--fences | --align]\n", argv[0]);
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    const bool fences = argc > 3 && std::strcmp(argv[3], "--fences") == 0;
    const bool pep8 = argc > 3 && std::strcmp(argv[3], "--align") == 0;
    const zorbel::Style style = zorbel::pep8_style(false);
    zorbel::LineSelection selection;
    selection.fmt_skip = true;

    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file() || entry.path().extension() != ".py") continue;
        if (entry.path().string().find("site-packages") != std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        bytes += texts.back().size();
    }

    const zorbel::PythonLineTokenizer z;
    std::size_t out = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    for (int r = 0; r < repeats; ++r) {
        for (const std::string& t : texts) {
            out += pep8 ? zorbel::align(t, style, selection).size()
                        : z.reformat_buffer(t, fences, false).size();
        }
    }
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double mb = bytes * static_cast<double>(repeats) / 1e6;
    std::printf("%zu files, %.1f MB x %d: %.2f s CPU (%.1f MB/s), %.2f s wall (%.1f MB/s); %zu bytes out\n",
                texts.size(), bytes / 1e6, repeats, cpu, mb / cpu, s, mb / s, out);
    return 0;
}
