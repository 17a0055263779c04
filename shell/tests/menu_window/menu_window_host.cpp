// The real program (program_entry, so run and setup_app exactly as shipped) with two test-only observers:
//  - a log sink that writes every record, Debug included, as one JSON line to $CORVESSA_TEST_LOG;
//  - a main-loop timer that writes the main window's menu bar (texts, accelerators, sensitivity) and the web
//    view's zoom level to $CORVESSA_TEST_STATUS whenever they change, with the screen position of every shown item.
#include "app_lib.hpp"
#include "window_shell/log.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace {

using nlohmann::json;

// Held for the write and the flush together, so that records logged from several threads do not
// mix within a line.
std::mutex g_log_mu;
std::string g_status_path;
// The text last written, kept so that the timer leaves the file alone while nothing changes.
std::string g_last_status;

const char* level_name(ws::log::Level level) {
  switch (level) {
    case ws::log::Level::Error: return "Error";
    case ws::log::Level::Warn: return "Warn";
    case ws::log::Level::Info: return "Info";
    case ws::log::Level::Debug: return "Debug";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

json accelerators_of(GtkWidget* item) {
  json out = json::array();
  GList* closures = gtk_widget_list_accel_closures(item);
  for (GList* c = closures; c; c = c->next) {
    auto* closure = static_cast<GClosure*>(c->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    if (!group) continue;
    // Finds the key by the closure's identity, as the group may hold many. The lambda captures
    // nothing, since GTK takes a plain function pointer; the closure travels as the data argument.
    GtkAccelKey* key = gtk_accel_group_find(
        group, [](GtkAccelKey*, GClosure* cl, gpointer data) -> gboolean { return cl == data; }, closure);
    if (!key) continue;
    // Each modifier bit is tested separately, so Ctrl+Shift+V yields both "ctrl" and "shift", in
    // this fixed order.
    json mods = json::array();
    if (key->accel_mods & GDK_CONTROL_MASK) mods.push_back("ctrl");
    if (key->accel_mods & GDK_SHIFT_MASK) mods.push_back("shift");
    if (key->accel_mods & GDK_MOD1_MASK) mods.push_back("alt");
    if (key->accel_mods & GDK_SUPER_MASK) mods.push_back("super");
    const char* name = gdk_keyval_name(key->accel_key);
    out.push_back({{"key", name ? name : ""}, {"mods", mods}});
  }
  // GTK hands over the list but keeps the closures, so just the list is freed.
  g_list_free(closures);
  return out;
}

// Where a shown item's centre is on the screen, for a click.
std::optional<json> screen_centre(GtkWidget* item) {
  // Items in a closed menu are not mapped and have no place to click.
  if (!gtk_widget_get_mapped(item)) return std::nullopt;
  // For an item in an open submenu this is the popup's own window, so the origin added below is
  // the popup's.
  GtkWidget* top = gtk_widget_get_toplevel(item);
  GdkWindow* top_window = gtk_widget_get_window(top);
  if (!top_window) return std::nullopt;
  int x = 0, y = 0, ox = 0, oy = 0;
  // The centre is taken in the item's coordinates and moved into the window's. An 80 by 24 item at
  // 10, 30 in a window at 200, 100 gives 40, 12, then 50, 42, and finally 250, 142.
  if (!gtk_widget_translate_coordinates(item, top, gtk_widget_get_allocated_width(item) / 2,
                                        gtk_widget_get_allocated_height(item) / 2, &x, &y))
    return std::nullopt;
  gdk_window_get_origin(top_window, &ox, &oy);
  return json::array({ox + x, oy + y});
}

json menu_items_of(GtkWidget* shell) {
  json out = json::array();
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* c = children; c; c = c->next) {
    GtkWidget* item = GTK_WIDGET(c->data);
    // Must come before the general test, because a separator is also a menu item and would be
    // listed with an empty text.
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
      out.push_back({{"separator", true}});
      continue;
    }
    if (!GTK_IS_MENU_ITEM(item)) continue;
    const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    json entry = {{"text", text ? text : ""},
                  {"sensitive", gtk_widget_get_sensitive(item) == TRUE},
                  {"accels", accelerators_of(item)}};
    if (auto at = screen_centre(item)) entry["at"] = *at;
    // Closed submenus are walked as well; their entries simply lack "at" until they are shown.
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) entry["items"] = menu_items_of(sub);
    out.push_back(entry);
  }
  g_list_free(children);
  return out;
}

// The window's box holds the menu bar (first) and the web view.
json window_status(GtkWindow* window) {
  // The nulls remain when the window has no menu bar or web view, which write_status relies on to
  // skip windows.
  json status = {{"menubar", nullptr}, {"zoom", nullptr}, {"box", json::array()}};
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(window));
  if (!box || !GTK_IS_BOX(box)) return status;
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* c = children; c; c = c->next) {
    GtkWidget* child = GTK_WIDGET(c->data);
    // Type names in child order let a test check that the menu bar comes first.
    status["box"].push_back(G_OBJECT_TYPE_NAME(child));
    if (GTK_IS_MENU_BAR(child)) status["menubar"] = menu_items_of(child);
    if (WEBKIT_IS_WEB_VIEW(child)) status["zoom"] = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(child));
  }
  g_list_free(children);
  return status;
}

gboolean write_status(gpointer) {
  // The timer is set before the program starts, so it may fire before GTK has a display; returning
  // "continue" tries again at the next tick.
  if (!gdk_display_get_default()) return G_SOURCE_CONTINUE;
  json windows = json::array();
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next) {
    GtkWindow* w = GTK_WINDOW(t->data);
    if (gtk_window_get_window_type(w) != GTK_WINDOW_TOPLEVEL || !gtk_widget_get_visible(GTK_WIDGET(w))) continue;
    json s = window_status(w);
    // Leaves out windows without a web view, such as dialogs.
    if (s["zoom"].is_null()) continue;
    s["title"] = gtk_window_get_title(w) ? gtk_window_get_title(w) : "";
    windows.push_back(s);
  }
  g_list_free(tops);
  std::string text = json{{"windows", windows}}.dump();
  if (text != g_last_status) {
    // The text goes to a neighbouring file that then replaces the real one, so a reader sees a
    // whole old or new status. The unnamed stream closes at the end of its statement, before the
    // rename.
    std::string tmp = g_status_path + ".tmp";
    std::ofstream(tmp) << text;
    std::rename(tmp.c_str(), g_status_path.c_str());
    g_last_status = text;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

// Both observers are installed before program_entry, so records from startup are captured too.
// Each one depends on its own environment variable.
int main(int argc, char** argv) {
  if (const char* log_path = std::getenv("CORVESSA_TEST_LOG")) {
    // Appending keeps the records of earlier runs that used the same path.
    auto* out = std::fopen(log_path, "a");
    if (out) {
      ws::log::set_sink([out](const ws::log::Record& r) {
        std::string line =
            json{{"level", level_name(r.level)}, {"target", r.target}, {"message", r.message}}.dump() + "\n";
        std::lock_guard lock(g_log_mu);
        std::fputs(line.c_str(), out);
        // Flushing after each record lets a test read it while the program is still running.
        std::fflush(out);
      });
      ws::log::set_max_level(ws::log::Level::Debug);
    }
  }
  if (const char* status_path = std::getenv("CORVESSA_TEST_STATUS")) {
    g_status_path = status_path;
    // The first call comes once the main loop runs, then about every 50 ms on the main thread,
    // where GTK may be used.
    g_timeout_add(50, write_status, nullptr);
  }
  return app_lib::program_entry(argc, argv);
}
