#pragma once
// Application menus. A platform-neutral model (menus, submenus, items with id, text, enabled flag and accelerator,
// and the layer's predefined items), the default application menu, and the app menu: set_app_menu shows a menu on
// every window that has no menu of its own (a GTK menu bar at the top of the window on Linux). Choosing an item
// hands its id to the builder's menu-event listeners on the main thread; predefined items act by themselves.
//
// A menu is built and changed on one thread (the main thread once the loop runs). The menu bar shows the menu as
// it was when set_app_menu was called.
#include "window_shell/app.hpp"
#include "window_shell/result.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ws::menu {

// Ids the layer makes itself (the Window submenu, predefined items) begin with this prefix, which a module's own
// ids may not use, so the two never meet.
inline constexpr std::string_view kReservedIdPrefix = "ws:";
// Id of the default menu's Window submenu.
inline constexpr std::string_view kWindowSubmenuId = "ws:window";

// Builders answer with ws::Result: the item, or the menu facility's error text.

enum Modifier : unsigned { kCtrl = 1, kShift = 2, kAlt = 4, kSuper = 8 };

// A key with modifiers. `key` is one character (letters upper-case: "V", "=", "0") or a key name ("F11", "Delete",
// "Up", "Space", "Tab", "Enter", "Escape", "Backspace", "Home", "End", "PageUp", "PageDown", "Insert", "Left",
// "Right", "Down").
struct Accelerator {
  unsigned modifiers = 0;
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

// "CmdOrCtrl+Shift+V", "Ctrl+=", "Alt+F4", "F11". Modifiers (any case): CmdOrCtrl, CommandOrControl, Ctrl, Control
// (Ctrl); Shift; Alt, Option (Alt); Super, Meta, Cmd, Command (Super). "Plus" names the "+" key. Exactly one key,
// last. Returns nothing and sets `error` for anything else.
Result<Accelerator> parse_accelerator(std::string_view text);

enum class Predefined {
  Separator,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Fullscreen,
  Minimize,
  Maximize,
  CloseWindow,
  Quit,
  About,
};

class Item;
using ItemPtr = std::shared_ptr<Item>;

class Item {
 public:
  enum class Kind { Normal, Predefined, Submenu };

  Kind kind() const { return kind_; }
  bool is_submenu() const { return kind_ == Kind::Submenu; }
  const std::string& id() const { return id_; }
  // Empty for a separator.
  const std::string& text() const { return text_; }
  bool enabled() const { return enabled_; }
  const std::optional<Accelerator>& accelerator() const { return accelerator_; }
  // Meaningful for Kind::Predefined only.
  Predefined predefined() const { return predefined_; }

  // A submenu's items, in order (empty for other kinds).
  std::vector<ItemPtr> items() const { return children_; }
  // Submenus only: inserts `items` at `position` (0 = top, items().size() = end), keeping their order.
  std::optional<std::string> insert_items(std::vector<ItemPtr> items, std::size_t position);
  std::optional<std::string> insert(ItemPtr item, std::size_t position) { return insert_items({std::move(item)}, position); }
  std::optional<std::string> append(ItemPtr item) { return insert(std::move(item), children_.size()); }

 private:
  friend class ItemFactory;
  Item() = default;
  Kind kind_ = Kind::Normal;
  std::string id_;
  std::string text_;
  bool enabled_ = true;
  std::optional<Accelerator> accelerator_;
  Predefined predefined_ = Predefined::Separator;
  std::vector<ItemPtr> children_;
};

// An item that delivers its id when chosen. The id must be non-empty and must not use the reserved prefix; the
// accelerator, when given, must parse.
Result<ItemPtr> new_item(std::string id, std::string text, bool enabled, std::optional<std::string_view> accelerator);
// A predefined item with its default text (and its own accelerator), or with `text` instead.
ItemPtr new_predefined(Predefined kind, std::optional<std::string> text = std::nullopt);
inline ItemPtr new_separator() { return new_predefined(Predefined::Separator); }
// The full-screen toggle, "Toggle Full Screen" unless given another text.
inline ItemPtr new_fullscreen_item(std::optional<std::string> text = std::nullopt) {
  return new_predefined(Predefined::Fullscreen, std::move(text));
}
// The predefined items' default texts.
std::string default_text(Predefined kind);

class SubmenuBuilder {
 public:
  // A submenu gets a generated (reserved) id unless given one.
  explicit SubmenuBuilder(std::string text, bool enabled = true, std::optional<std::string> id = std::nullopt);
  SubmenuBuilder& add(ItemPtr item);
  Result<ItemPtr> build();

 private:
  std::string text_;
  bool enabled_;
  std::optional<std::string> id_;
  std::vector<ItemPtr> items_;
};

// A menu bar's worth of items (submenus, in practice).
class Menu {
 public:
  std::vector<ItemPtr> items() const { return items_; }
  std::optional<std::string> insert_items(std::vector<ItemPtr> items, std::size_t position);
  std::optional<std::string> insert(ItemPtr item, std::size_t position) { return insert_items({std::move(item)}, position); }
  std::optional<std::string> append(ItemPtr item) { return insert(std::move(item), items_.size()); }

 private:
  std::vector<ItemPtr> items_;
};

// The layer's default application menu: "File" (Close Window, Quit), "Edit" (Undo, Redo, separator, Cut, Copy,
// Paste, separator, Select All), "Window" (id kWindowSubmenuId: Minimize, Maximize, separator, Close Window) and
// "Help" (About, naming the product). No "View".
std::shared_ptr<Menu> default_app_menu(const AppContext& context);

// Replaces the app menu and shows it on every window of the app that has no menu of its own. Main thread.
std::optional<std::string> set_app_menu(AppHandle& app, std::shared_ptr<Menu> menu);
// Gives one window a menu of its own, which the app menu no longer replaces. Main thread.
std::optional<std::string> set_window_menu(AppHandle& app, const std::string& label, std::shared_ptr<Menu> menu);
// The app menu last set, or null.
std::shared_ptr<Menu> app_menu(AppHandle& app);
// The menu `label` shows: its own, else the app menu, else null.
std::shared_ptr<Menu> menu_for_window(AppHandle& app, const std::string& label);

// What choosing `item` in `window`'s menu does, without the platform's own parts: a normal item hands its id to
// the menu-event listeners; Fullscreen, Minimize, Maximize, CloseWindow and Quit act on the window or the app.
// Returns false for items only the platform can carry out (edit commands, About) and for separators and submenus.
bool activate(AppHandle& app, Window& window, const Item& item);

}  // namespace ws::menu
