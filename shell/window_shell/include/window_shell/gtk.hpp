#pragma once
// Native handles of the GTK backend, for the parts of the layer that must touch GTK or WebKit directly (IPC
// transport, menu bar, clipboard). Main thread only.
#include "window_shell/app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace ws::gtk {

// The top-level window of a ws::Window created by the GTK backend, or null for another kind of window.
GtkWindow* native_window(Window& window);
// The window's vertical box: a menu bar goes first (position 0), the web view fills the rest.
GtkBox* window_layout(Window& window);
WebKitWebView* web_view(Window& window);
// The one web context shared by every window of the app (custom schemes are registered on it).
WebKitWebContext* web_context(AppHandle& app);

}  // namespace ws::gtk
