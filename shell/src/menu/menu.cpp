// The shell's application menu and its menu events: zoom of the main web view and "Paste and Match Style".
#include "menu/menu.hpp"

#include "app_lib.hpp"
#include "clipboard.hpp"
#include "window_shell/log.hpp"

#include <memory>

namespace app_lib {

namespace wm = ws::menu;

namespace {

// Null entries and plain items are passed over, so an ordinary item titled "View" does not match.
// The text is compared exactly, case included.
wm::ItemPtr find_submenu(const std::vector<wm::ItemPtr>& items, std::string_view text) {
  for (auto& item : items)
    if (item && item->is_submenu() && item->text() == text) return item;
  return nullptr;
}

using MenuResult = ws::Result<std::shared_ptr<wm::Menu>>;

}  // namespace

wm::ItemPtr find_view_submenu(const std::vector<wm::ItemPtr>& items) { return find_submenu(items, "View"); }
wm::ItemPtr find_edit_submenu(const std::vector<wm::ItemPtr>& items) { return find_submenu(items, "Edit"); }

// Null entries are skipped but still counted, so the index stays usable as an insert position in
// the same list.
std::optional<std::size_t> window_menu_position(const std::vector<wm::ItemPtr>& items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->id() == wm::kWindowSubmenuId) return i;
  return std::nullopt;
}

// Changes `menu` in place and stops at the first error without undoing earlier steps: if the paste
// item fails, the zoom items are already in.
MenuResult add_shell_items(std::shared_ptr<wm::Menu> menu) {
  auto zoom_in = wm::new_item(std::string(kZoomInId), "Zoom In", true, "CmdOrCtrl+=");
  if (!zoom_in) return MenuResult::fail(zoom_in.error());
  auto zoom_out = wm::new_item(std::string(kZoomOutId), "Zoom Out", true, "CmdOrCtrl+-");
  if (!zoom_out) return MenuResult::fail(zoom_out.error());
  auto zoom_reset = wm::new_item(std::string(kZoomResetId), "Actual Size", true, "CmdOrCtrl+0");
  if (!zoom_reset) return MenuResult::fail(zoom_reset.error());
  auto separator = wm::new_separator();

  // Taken before anything is inserted; the position of "Window" and the search for "Edit" below
  // both rely on this list.
  const auto items = menu->items();
  // The separator comes last, dividing the zoom items from whatever follows them: the existing
  // entries of "View", or the fullscreen item in a new one.
  std::vector<wm::ItemPtr> zoom_items = {zoom_in.value(), zoom_out.value(), zoom_reset.value(), separator};
  if (auto view = find_view_submenu(items)) {
    if (auto e = view->insert_items(zoom_items, 0)) return MenuResult::fail(*e);
  } else {
    wm::SubmenuBuilder builder("View", true);
    for (auto& item : zoom_items) builder.add(item);
    builder.add(wm::new_fullscreen_item());
    auto view_menu = builder.build();
    if (!view_menu) return MenuResult::fail(view_menu.error());
    // Just before "Window", or last.
    std::size_t at = window_menu_position(items).value_or(items.size());
    // With File, Edit, Window, Help, `at` is 2 and "Window" moves to 3; without a "Window" entry,
    // three items give 3, the end.
    if (auto e = menu->insert(view_menu.value(), at)) return MenuResult::fail(*e);
  }

  auto paste_plain = wm::new_item(std::string(kPastePlainId), "Paste and Match Style", true, "CmdOrCtrl+Shift+V");
  if (!paste_plain) return MenuResult::fail(paste_plain.error());
  if (auto edit = find_edit_submenu(items)) {
    if (auto e = edit->append(paste_plain.value())) return MenuResult::fail(*e);
  } else {
    // A missing "Edit" costs only this item, and the menu is still returned; a failed append, by
    // contrast, fails the whole build.
    WS_LOG(Warn, kMenuLogTarget, "Edit submenu not found; Paste and Match Style not added");
  }
  return MenuResult::ok(std::move(menu));
}

MenuResult build_app_menu(ws::AppHandle& app) { return add_shell_items(wm::default_app_menu(app.context())); }

std::optional<std::string> set_app_menu(ws::AppHandle& app, std::shared_ptr<wm::Menu> menu) {
  return wm::set_app_menu(app, std::move(menu));
}

void set_main_webview_zoom(ws::AppHandle& app, double factor) {
  auto window = app.window("main");
  if (!window) return;
  // The lock is not held across the web view call.
  if (auto e = window->set_zoom(factor)) {
    WS_LOG(Warn, kMenuLogTarget, "failed to set webview zoom to {}: {}", factor, *e);
    // Leaves ZoomState untouched, so the next step starts from the last accepted factor, not the
    // refused one.
    return;
  }
  // Without a registered ZoomState the zoom still applies but is not remembered.
  if (auto zoom = app.state<ZoomState>()) zoom->set(factor);
}

void deliver_paste(ws::AppHandle& app, const ws::clipboard::TextRead& read) {
  // When there is no text to paste, `read.text` serves as the reason in the log.
  if (!read.has_text()) {
    WS_LOG(Debug, kMenuLogTarget, "paste and match style: no clipboard text: {}", read.text);
    return;
  }
  if (!app.emit(kPastePlainEvent, ws::Json(read.text)))
    WS_LOG(Warn, kMenuLogTarget, "failed to emit {}: {}", kPastePlainEvent, "the event could not be delivered");
}

void paste_plain(ws::AppHandle& app) {
  auto clipboard = app.state<ws::clipboard::ClipboardHandle>();
  if (!clipboard) {
    // Shaped as a failed read, so this case ends in the same debug line as any other read without
    // text.
    deliver_paste(app, {ws::clipboard::TextRead::Status::Error, "the clipboard facility is not registered"});
    return;
  }
  // The answer comes on a later turn of the loop; a program quitting meanwhile drops it rather than keeping the
  // app alive for it. Test fakes are not shared-owned and outlive their reads.
  std::shared_ptr<ws::AppHandle> owner = app.shared_handle();
  // A weak pointer made from a null owner also locks to null, so this flag tells an app that was
  // never shared-owned, where `raw` is used, from one already destroyed, where `raw` would dangle.
  const bool shared = owner != nullptr;
  std::weak_ptr<ws::AppHandle> weak = owner;
  clipboard->read_text_async([weak, shared, raw = &app](ws::clipboard::TextRead read) {
    // Holding `keep` until the callback ends stops the app from being destroyed during delivery.
    std::shared_ptr<ws::AppHandle> keep = shared ? weak.lock() : nullptr;
    if (shared && !keep) return;
    deliver_paste(keep ? *keep : *raw, read);
  });
}

// Steps start from the remembered factor, or 1.0 without a ZoomState: Zoom In takes 1.0 to 1.1,
// while at 3.0 the sum 3.1 is cut back to 3.0. Unknown ids do nothing.
void handle_menu_event(ws::AppHandle& app, const std::string& item_id) {
  auto zoom = app.state<ZoomState>();
  const double z = zoom ? zoom->get() : kZoomReset;
  if (item_id == kZoomInId) {
    set_main_webview_zoom(app, stepped_zoom(z, kZoomStep));
  } else if (item_id == kZoomOutId) {
    set_main_webview_zoom(app, stepped_zoom(z, -kZoomStep));
  } else if (item_id == kZoomResetId) {
    set_main_webview_zoom(app, kZoomReset);
  } else if (item_id == kPastePlainId) {
    paste_plain(app);
  }
}

}  // namespace app_lib
