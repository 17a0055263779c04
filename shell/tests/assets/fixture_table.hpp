#pragma once
// The fixture web tree, embedded into the test program the same way the program embeds the web build.
#include "window_shell/assets.hpp"

#include <string>
#include <vector>

extern "C" const std::uint8_t corvessa_fixture_assets[];
extern "C" const std::uint8_t corvessa_fixture_assets_end[];

inline const ws::AssetTable& fixture_table() {
  static const ws::AssetTable table(std::span<const std::uint8_t>(
      corvessa_fixture_assets, static_cast<std::size_t>(corvessa_fixture_assets_end - corvessa_fixture_assets)));
  return table;
}

inline std::string as_text(const ws::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
