// The app menu's bookkeeping and its GTK 3 form: one GtkMenuBar with its own GtkAccelGroup per window, packed first
// in the window's vertical box. Main thread only.
#include "window_shell/gtk.hpp"
#include "window_shell/menu.hpp"

#include <fmt/format.h>

#include <cctype>
#include <map>
#include <mutex>

namespace ws::menu {

namespace {

// Managed state of the facility, created on first use.
struct MenuState {
  // Guards both fields below. It is held only while they are read or written, never across
  // show_on.
  std::mutex mu;
  // Null until set_app_menu first succeeds.
  std::shared_ptr<Menu> app_menu;
  // Menus set for one window, by label. An entry here takes precedence over app_menu.
  std::map<std::string, std::shared_ptr<Menu>> window_menus;
};

// Reads the state back from the app after registering it, so callers get the instance the app
// holds rather than a local one.
std::shared_ptr<MenuState> menu_state(AppHandle& app) {
  if (auto s = app.state<MenuState>()) return s;
  app.states().manage(std::make_shared<MenuState>());
  return app.state<MenuState>();
}

// Expects the spelling key_name produces and returns 0 for a name it does not know. "F5" gives
// GDK_KEY_F1 + 4; text after the F that is not a number would make std::stoi throw.
guint keyval_of(const std::string& key) {
  static const std::map<std::string, guint> kNamed = {
      {"Space", GDK_KEY_space},   {"Tab", GDK_KEY_Tab},         {"Enter", GDK_KEY_Return},
      {"Escape", GDK_KEY_Escape}, {"Backspace", GDK_KEY_BackSpace}, {"Delete", GDK_KEY_Delete},
      {"Insert", GDK_KEY_Insert}, {"Home", GDK_KEY_Home},       {"End", GDK_KEY_End},
      {"PageUp", GDK_KEY_Page_Up}, {"PageDown", GDK_KEY_Page_Down}, {"Up", GDK_KEY_Up},
      {"Down", GDK_KEY_Down},     {"Left", GDK_KEY_Left},       {"Right", GDK_KEY_Right}};
  // Letters are stored in upper case, but the accelerator takes the lower-case keyval, with Shift
  // carried in the modifiers. This test comes first, so a lone "F" is the letter and not a
  // function key.
  if (key.size() == 1) return gdk_unicode_to_keyval(std::tolower(static_cast<unsigned char>(key[0])));
  if (key.size() >= 2 && key[0] == 'F') return GDK_KEY_F1 + static_cast<guint>(std::stoi(key.substr(1)) - 1);
  auto it = kNamed.find(key);
  return it == kNamed.end() ? 0 : it->second;
}

// The bits are combined as an unsigned and cast at the end, since C++ does not convert the result
// of | back to the enum by itself.
GdkModifierType modifiers_of(unsigned mods) {
  unsigned out = 0;
  if (mods & kCtrl) out |= GDK_CONTROL_MASK;
  if (mods & kShift) out |= GDK_SHIFT_MASK;
  if (mods & kAlt) out |= GDK_MOD1_MASK;
  if (mods & kSuper) out |= GDK_SUPER_MASK;
  return GdkModifierType(out);
}

// Null means "not an editing item". Both on_activate and widget_for use that as their test, so a
// new editing kind needs a case here.
const char* editing_command(Predefined kind) {
  switch (kind) {
    case Predefined::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case Predefined::Redo: return WEBKIT_EDITING_COMMAND_REDO;
    case Predefined::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case Predefined::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case Predefined::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case Predefined::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default: return nullptr;
  }
}

// What an item's "activate" needs: the app, the window it sits in (by label, looked up when chosen) and the item.
struct Activation {
  // A plain pointer, so the AppHandle must outlive every menu widget built from it.
  AppHandle* app;
  std::string label;
  ItemPtr item;
};

// Tries the cases that need GTK or WebKit first (editing commands, the About dialog) and leaves
// the rest to activate() in the menu model.
void on_activate(GtkMenuItem*, gpointer data) {
  auto* a = static_cast<Activation*>(data);
  auto window = a->app->window(a->label);
  if (!window) return;
  const Item& item = *a->item;
  if (item.kind() == Item::Kind::Predefined) {
    if (const char* command = editing_command(item.predefined())) {
      if (WebKitWebView* view = gtk::web_view(*window)) webkit_web_view_execute_editing_command(view, command);
      // Returns even when the window has no web view: an editing item has no other action to fall
      // through to.
      return;
    }
    if (item.predefined() == Predefined::About) {
      const auto& ctx = a->app->context();
      // Takes property name and value pairs; the closing nullptr ends the list and must stay last.
      gtk_show_about_dialog(gtk::native_window(*window), "program-name", ctx.product_name.c_str(), "version",
                            ctx.version.c_str(), nullptr);
      return;
    }
  }
  activate(*a->app, *window, item);
}

// Declared ahead because submenu_widget and widget_for call each other.
GtkWidget* widget_for(AppHandle& app, const std::string& label, const ItemPtr& item, GtkAccelGroup* accel);

GtkWidget* submenu_widget(AppHandle& app, const std::string& label, const ItemPtr& item, GtkAccelGroup* accel) {
  GtkWidget* widget = gtk_menu_item_new_with_label(item->text().c_str());
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accel);
  // Nested submenus recurse through widget_for. The recursion ends because insert_checked refuses
  // to put a submenu inside itself.
  for (auto& child : item->items()) gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget_for(app, label, child, accel));
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
  return widget;
}

GtkWidget* widget_for(AppHandle& app, const std::string& label, const ItemPtr& item, GtkAccelGroup* accel) {
  GtkWidget* widget = nullptr;
  if (item->is_submenu()) {
    widget = submenu_widget(app, label, item, accel);
  } else if (item->kind() == Item::Kind::Predefined && item->predefined() == Predefined::Separator) {
    widget = gtk_separator_menu_item_new();
  } else {
    widget = gtk_menu_item_new_with_label(item->text().c_str());
    if (auto& acc = item->accelerator()) {
      // A key of 0 skips both branches below: the item gets no shortcut but can still be chosen
      // with the mouse.
      guint key = keyval_of(acc->key);
      GdkModifierType mods = modifiers_of(acc->modifiers);
      bool edit_key = item->kind() == Item::Kind::Predefined && editing_command(item->predefined());
      if (key && edit_key) {
        // Shown only: the key itself goes to the web view, so the page sees its keydown (editors keep their own
        // undo and clipboard handling) and WebKit's own binding does the rest.
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), key, mods);
      } else if (key) {
        // Fires "activate" on the widget, so a shortcut and a click both arrive at on_activate. It
        // works because show_on attaches this accel group to the window.
        gtk_widget_add_accelerator(widget, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
      }
    }
    // The signal connection owns the Activation and deletes it when the handler goes away with the
    // widget. Separators and submenus get no handler.
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate), new Activation{&app, label, item},
                          [](gpointer d, GClosure*) { delete static_cast<Activation*>(d); }, GConnectFlags(0));
  }
  gtk_widget_set_sensitive(widget, item->enabled());
  return widget;
}

// Keys under which show_on remembers what it installed, the bar on the layout box and the accel
// group on the window, so the next call can find and remove them.
constexpr const char* kBarKey = "ws-menu-bar";
constexpr const char* kAccelKey = "ws-menu-accel";

// Replaces the window's menu bar with one for `menu` (none when null). Windows of another backend are left alone.
void show_on(AppHandle& app, const std::string& label, const std::shared_ptr<Menu>& menu) {
  auto window = app.window(label);
  if (!window) return;
  GtkBox* box = gtk::window_layout(*window);
  GtkWindow* top = gtk::native_window(*window);
  if (!box || !top) return;
  // The stored pointer is cleared before the widget is destroyed, so the box never keeps the
  // address of a dead bar.
  if (auto* old = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(box), kBarKey))) {
    g_object_set_data(G_OBJECT(box), kBarKey, nullptr);
    gtk_widget_destroy(old);
  }
  if (auto* old = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(top), kAccelKey))) {
    // Detach first: clearing the data below runs g_object_unref and drops the reference that keeps
    // `old` valid here.
    gtk_window_remove_accel_group(top, old);
    g_object_set_data(G_OBJECT(top), kAccelKey, nullptr);
  }
  if (!menu) return;
  GtkAccelGroup* accel = gtk_accel_group_new();
  gtk_window_add_accel_group(top, accel);
  // Hands the creation reference to the window's data, which releases it when the entry is cleared
  // or the window is finalized.
  g_object_set_data_full(G_OBJECT(top), kAccelKey, accel, g_object_unref);
  GtkWidget* bar = gtk_menu_bar_new();
  for (auto& item : menu->items()) gtk_menu_shell_append(GTK_MENU_SHELL(bar), widget_for(app, label, item, accel));
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  // Packing puts the bar after the existing children; moving it to index 0 places it above the
  // page.
  gtk_box_reorder_child(box, bar, 0);
  gtk_widget_show_all(bar);
  // No destroy function here, because the box already owns the bar as its child.
  g_object_set_data(G_OBJECT(box), kBarKey, bar);
}

}  // namespace

// Returns the error text, or nullopt on success. Windows with a menu of their own keep it: with
// windows "a" and "b" and an entry for "b", only "a" is redrawn.
std::optional<std::string> set_app_menu(AppHandle& app, std::shared_ptr<Menu> menu) {
  if (!menu) return std::string("no menu to set as the application menu");
  auto state = menu_state(app);
  std::vector<std::string> labels;
  {
    std::lock_guard lock(state->mu);
    state->app_menu = menu;
    for (const auto& w : app.context().windows)
      if (!state->window_menus.count(w.label)) labels.push_back(w.label);
  }
  // Runs after the lock is released, as building widgets needs no shared state. A configured
  // window that is not open is skipped by show_on.
  for (auto& label : labels) show_on(app, label, menu);
  return std::nullopt;
}

// Both checks come before the store, so a failed call leaves the window's earlier menu in place.
// After a success, set_app_menu no longer touches this window.
std::optional<std::string> set_window_menu(AppHandle& app, const std::string& label, std::shared_ptr<Menu> menu) {
  if (!menu) return fmt::format("no menu to set on window {}", label);
  if (!app.window(label)) return fmt::format("window {} not found", label);
  auto state = menu_state(app);
  {
    std::lock_guard lock(state->mu);
    state->window_menus[label] = menu;
  }
  show_on(app, label, menu);
  return std::nullopt;
}

std::shared_ptr<Menu> app_menu(AppHandle& app) {
  auto state = menu_state(app);
  std::lock_guard lock(state->mu);
  return state->app_menu;
}

// Falls back to the app menu, so the result is null only when neither has been set, given that
// null menus are refused by both setters.
std::shared_ptr<Menu> menu_for_window(AppHandle& app, const std::string& label) {
  auto state = menu_state(app);
  std::lock_guard lock(state->mu);
  auto it = state->window_menus.find(label);
  return it != state->window_menus.end() ? it->second : state->app_menu;
}

}  // namespace ws::menu
