// hash_many over generated trees, against b3sum (hash only) and cp -a (hash and write).
//   object_store_bench [small_files] [large_files]
#include <cstdlib>
#include <string>

#include "karvo/object_store.hpp"
#include "support/bench_support.hpp"

namespace {

void compare(const std::string& label, const std::string& slug, const bench::TreeShape& shape) {
    const auto scratch = bench::scratch_dir("objects-" + slug);
    const auto tree = scratch / "tree";
    const auto files = bench::generate_tree(tree, shape);
    const auto objects = scratch / "objects";
    const std::string list = (scratch / "files.txt").string();
    // The list sits beside the tree, not in it, so neither find nor cp -a picks it up. Its names
    // are relative to the tree, so each command that reads it must first cd there.
    bench::run("cd '" + tree.string() + "' && find . -type f -print0 > '" + list + "'");
    bench::run("cd '" + tree.string() + "' && xargs -0 -a '" + list +
               "' cat > /dev/null");  // warm the cache for both sides

    const double hash_only = bench::time_best(3, nullptr, [&] { karvo::hash_many(files, "blob", false, objects); });
    // A list too long for one command line makes xargs start b3sum several times, and those starts
    // count in its time.
    const double b3sum =
        bench::time_command(3, "", "cd '" + tree.string() + "' && xargs -0 -a '" + list + "' b3sum > /dev/null");
    bench::report(label + ": hash_many (hash only)", hash_only, "b3sum", b3sum);

    // Removing the objects before each run, untimed, keeps a run from finding what the one before
    // it stored.
    const double hash_write = bench::time_best(
        3, [&] { std::filesystem::remove_all(objects); }, [&] { karvo::hash_many(files, "blob", true, objects); });
    const auto copy = scratch / "copy";
    // Without the rm, a second cp -a would find the copy folder and put the tree inside it instead
    // of creating it.
    const double cp = bench::time_command(3, "rm -rf '" + copy.string() + "'",
                                          "cp -a '" + tree.string() + "' '" + copy.string() + "'");
    bench::report(label + ": hash_many (hash and write)", hash_write, "cp -a", cp);
    std::filesystem::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TreeShape small;
    small.small_files = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50000;
    compare(std::to_string(small.small_files) + " files of 0.1-8 KB", "small", small);

    bench::TreeShape large;
    // TreeShape asks for 50,000 small files by default, so they are switched off to leave only the
    // large ones.
    large.small_files = 0;
    large.large_files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 24;
    compare(std::to_string(large.large_files) + " files of 30-60 MB", "large", large);
}
