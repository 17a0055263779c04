#pragma once
// The shell's application menu: the layer's default menu with the zoom items in "View" and "Paste and Match
// Style" at the end of "Edit"; the menu-event listener that zooms the main web view and starts plain pastes.
// handle_menu_event itself is declared with the shell's other entry points in app_lib.hpp.
#include "window_shell/app.hpp"
#include "window_shell/menu.hpp"
#include "clipboard.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib {

inline constexpr std::string_view kMenuLogTarget = "app_lib::menu";

inline constexpr std::string_view kZoomInId = "zoom_in";
inline constexpr std::string_view kZoomOutId = "zoom_out";
inline constexpr std::string_view kZoomResetId = "zoom_reset";
inline constexpr std::string_view kPastePlainId = "paste_plain";
inline constexpr std::string_view kPastePlainEvent = "paste-plain";

inline constexpr double kZoomStep = 0.1;
inline constexpr double kZoomMin = 0.5;
inline constexpr double kZoomMax = 3.0;
inline constexpr double kZoomReset = 1.0;

// The main web view's zoom factor: the last one the web view accepted. Managed state, registered by run.
class ZoomState {
 public:
  double get() const {
    std::lock_guard lock(mu_);
    return factor_;
  }
  void set(double factor) {
    std::lock_guard lock(mu_);
    factor_ = factor;
  }

 private:
  mutable std::mutex mu_;
  double factor_ = kZoomReset;
};

// z + step in plain double arithmetic, then the lower bound, then the upper bound; no rounding.
inline double stepped_zoom(double z, double step) {
  double next = z + step;
  if (next < kZoomMin) next = kZoomMin;
  if (next > kZoomMax) next = kZoomMax;
  return next;
}

// The default menu with the shell's additions, or the menu facility's first error.
ws::Result<std::shared_ptr<ws::menu::Menu>> build_app_menu(ws::AppHandle& app);
// The same additions made to `menu` (the default one in build_app_menu).
ws::Result<std::shared_ptr<ws::menu::Menu>> add_shell_items(std::shared_ptr<ws::menu::Menu> menu);
// Installs `menu` as the application menu; the facility's error text, if any.
std::optional<std::string> set_app_menu(ws::AppHandle& app, std::shared_ptr<ws::menu::Menu> menu);

// Among top-level items: the first submenu whose text is exactly "View" / "Edit", or null.
ws::menu::ItemPtr find_view_submenu(const std::vector<ws::menu::ItemPtr>& items);
ws::menu::ItemPtr find_edit_submenu(const std::vector<ws::menu::ItemPtr>& items);
// Index of the first top-level item with the default Window submenu's id.
std::optional<std::size_t> window_menu_position(const std::vector<ws::menu::ItemPtr>& items);

// Sets the "main" web view's zoom and, once it is accepted, remembers it in ZoomState. No "main": nothing.
void set_main_webview_zoom(ws::AppHandle& app, double factor);
// "Paste and Match Style": asks the clipboard without waiting; its text reaches the page as "paste-plain".
// Main thread.
void paste_plain(ws::AppHandle& app);
// What a clipboard read turns into: the event, or a log line when there is no text or the event is not delivered.
void deliver_paste(ws::AppHandle& app, const ws::clipboard::TextRead& read);

}  // namespace app_lib
