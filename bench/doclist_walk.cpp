// The folder search over a tree of about 2,000 folders and 20,000 files, as a
// ratio to a plain recursive directory listing of the same tree.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doclist/document_list.h"
#include "doclist/walk.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Builds 10 top folders of 10 mid folders each. Each mid folder holds 10 .txt files and 19 leaf
// folders of 10 .docx files, so 100 × (10 + 190) = 20,000 files.
void makeTree(const fs::path& root, int& folders, int& files) {
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            const fs::path mid = root / ("top" + std::to_string(a)) / ("mid" + std::to_string(b));
            fs::create_directories(mid);
            for (int f = 0; f < 10; ++f) {
                std::ofstream(mid / ("notes " + std::to_string(f) + ".txt")) << "x";
                ++files;
            }
            for (int c = 0; c < 19; ++c) {
                const fs::path leaf = root / ("top" + std::to_string(a)) /
                                      ("mid" + std::to_string(b)) / ("leaf" + std::to_string(c));
                fs::create_directories(leaf);
                for (int f = 0; f < 10; ++f) {
                    std::ofstream(leaf / ("chapter " + std::to_string(f) + ".docx")) << "x";
                    ++files;
                }
            }
        }
    }
    // Folders are counted by listing the tree rather than by arithmetic. The count starts at 1 for
    // the root, which the iterator does not yield, giving 1 + 10 + 100 + 1,900 = 2,011.
    folders = 1;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_directory()) ++folders;
    }
}

// Keeps the fastest of the runs, so one slow run such as a cold cache does not count; any first
// timing beats the 1e300 start.
template <typename F>
double bestOf(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    const fs::path root =
        fs::temp_directory_path() / ("quillon-bench-walk-" + std::to_string(::getpid()));
    fs::remove_all(root);
    int folders = 0, files = 0;
    makeTree(root, folders, files);

    size_t baselineFiles = 0, walkFiles = 0;
    const double baseline = bestOf(3, [&] {
        // Reset on each run, so the printed count is that of the last run, not the sum of three.
        baselineFiles = 0;
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_regular_file()) ++baselineFiles;
        }
    });
    const double walk = bestOf(3, [&] {
        // A fresh list on each run keeps rows from piling up across runs, so walkFiles is one
        // search's count.
        quillon::VectorDocumentList list;
        quillon::AddDocumentsUnder(list, root.string(), "*.*");
        walkFiles = list.rows.size();
    });
    // The tree is removed before printing; the counts and times are already kept.
    fs::remove_all(root);

    std::printf("folder search: %d folders, %d files (found %zu, listing found %zu)\n", folders,
                files, walkFiles, baselineFiles);
    std::printf("folder search: %.2fx the time of a plain recursive listing\n", walk / baseline);
    // Exits with 1 when the search found a different number of files than the plain listing, so a
    // faster but incomplete search still fails.
    return walkFiles == baselineFiles ? 0 : 1;
}
