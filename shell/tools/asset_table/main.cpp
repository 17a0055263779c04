// asset_table_gen [--quality N] <web build dir> <output blob>
// Writes the embedded asset table for a static web build, then reads it back to check every key.
#include "generator.hpp"

#include "window_shell/assets.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Exits with 2 for a bad command line, 1 when a step throws and 0 once the output is in place. The
// read-back runs before anything is written, so a failed check leaves an existing output as it
// was.
int main(int argc, char** argv) {
  asset_table::Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // As the last argument, --quality has no value and counts as positional, so "web out
    // --quality" makes three and prints the usage.
    if (arg == "--quality" && i + 1 < argc) {
      options.quality = std::atoi(argv[++i]);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2 || options.quality < 0 || options.quality > 11) {
    std::fprintf(stderr, "usage: asset_table_gen [--quality 0-11] <web build dir> <output blob>\n");
    return 2;
  }
  try {
    const auto files = asset_table::collect_files(positional[0]);
    if (files.empty()) throw std::runtime_error("no files under " + positional[0]);
    const auto blob = asset_table::build_table(files, options);

    const ws::AssetTable table(blob);
    // Comparing with the source bytes exercises the hash lookup, the offsets and the decompression
    // together.
    for (const auto& f : files) {
      const auto bytes = table.get(f.key);
      if (!bytes || *bytes != f.bytes) throw std::runtime_error("table check failed for " + f.key);
    }

    const std::string out = positional[1];
    // The temporary file sits beside the output, so the rename stays within one directory and a
    // failed write does not touch the old output.
    const std::string tmp = out + ".tmp";
    {
      std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
      if (!file) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) throw std::runtime_error("cannot replace " + out);
    std::printf("asset table: %zu files, %zu bytes, %zu script hashes\n", files.size(), blob.size(),
                table.script_hashes().size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "asset_table_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
