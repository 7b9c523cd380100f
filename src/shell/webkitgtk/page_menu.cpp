/*
 * Cuts the web view's context menu down to editing actions in editable fields and suppresses it
 * elsewhere.
 */
#include "shell/webkitgtk/page_menu.h"

namespace wendrilo::shell::webkitgtk {

namespace {

bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

}  // namespace

gboolean trim_page_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Returning TRUE handles the signal, so WebKit opens no menu.
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  // Iterates over a copy, since removing items changes the menu's own list.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* at = items; at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    if (!is_editing_action(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  // A menu left empty is suppressed too, rather than opened blank.
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace wendrilo::shell::webkitgtk
