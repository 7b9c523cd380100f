#pragma once

#include <webkit2/webkit2.h>

namespace wendrilo::shell::webkitgtk {

// The web view's own menu is a browser's (Back, Forward, Reload): a till offers
// none of it. In a text field the menu keeps only cut, copy, paste, delete and
// select-all; anywhere else no menu opens. A "context-menu" handler.
gboolean trim_page_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                        gpointer data);

}  // namespace wendrilo::shell::webkitgtk
