// The program's own table: the blob that EmbedAssets.cmake links in with .incbin under this symbol.
#include "window_shell/assets.hpp"

extern "C" const std::uint8_t ws_web_assets[];
extern "C" const std::uint8_t ws_web_assets_end[];

namespace ws {

const AssetTable& embedded_assets() {
  static const AssetTable table = [] {
    AssetTable t(std::span<const std::uint8_t>(
        ws_web_assets, static_cast<std::size_t>(ws_web_assets_end - ws_web_assets)));
    t.release_pages_after_read();  // read-only pages of the program file
    return t;
  }();
  return table;
}

}  // namespace ws
