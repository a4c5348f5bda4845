// Times the source scan over a tree, or makes such a tree.
//
//   vm_scan_bench make <dir> <files>   a tree of <files> small files
//   vm_scan_bench scan <dir> [runs]    scans it; prints the best time

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/run_state.h"
#include "engine/source_scanner.h"

namespace {

namespace fs = std::filesystem;

// 100 top directories of 10 sub-directories each, 100 files to a leaf
// directory (for 100 000 files), with a few files in every upper level too.
int MakeTree(const std::string& dir, long files) {
    constexpr long kPerLeaf = 100;
    long made = 0;
    for (int top = 0; made < files; ++top) {
        const fs::path topDir = fs::path(dir) / ("dir" + std::to_string(top));
        for (int sub = 0; sub < 10 && made < files; ++sub) {
            const fs::path leaf = topDir / ("sub" + std::to_string(sub));
            fs::create_directories(leaf);
            for (long i = 0; i < kPerLeaf && made < files; ++i, ++made) {
                std::ofstream(leaf / ("file" + std::to_string(i) + ".dat")) << "content " << made;
            }
        }
    }
    std::printf("made %ld files in %s\n", made, dir.c_str());
    return 0;
}

int ScanTree(std::string dir, int runs) {
    if (dir.back() != '/')
        dir += '/';
    double best = 0;
    long files = 0;
    for (int run = 0; run < runs; ++run) {
        vm::RunState state;
        state.Reset();
        state.job.directories.AddInclude(dir);
        const auto start = std::chrono::steady_clock::now();
        vm::CSourceScanner(state, vm::ScanSettings{}).Scan();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        if (run == 0 || took.count() < best)
            best = took.count();
        files = static_cast<long>(state.backupSet.Size());
    }
    std::printf("scanned %ld files, best of %d: %.1f ms\n", files, runs, best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make" && argc == 4)
        return MakeTree(argv[2], std::atol(argv[3]));
    if (mode == "scan" && (argc == 3 || argc == 4))
        return ScanTree(argv[2], argc == 4 ? std::atoi(argv[3]) : 3);
    std::fprintf(stderr, "usage: %s make <dir> <files> | scan <dir> [runs]\n", argv[0]);
    return 2;
}
