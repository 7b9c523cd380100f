/*
 * Implements Desktop for a GTK window: opening URIs, native file choosers, modal message boxes,
 * exit and restart. Each dialog's callback is moved to the heap and passed as the signal's user
 * data. The response handler takes it back into a unique_ptr, frees the dialog and calls the
 * callback once. The window's title stands in for any dialog without its own.
 */
#include "shell/webkitgtk/gtk_desktop.h"

#include <cstdio>
#include <cstdlib>

#include "shell/relaunch.h"

namespace wendrilo::shell::webkitgtk {

namespace {

struct ChooserDone {
  std::function<void(std::vector<std::filesystem::path>)> done;
};

void chooser_response(GtkNativeDialog* chooser, int response, gpointer data) {
  // Owning the heap-held callback here frees it however the handler leaves.
  std::unique_ptr<ChooserDone> pending(static_cast<ChooserDone*>(data));
  std::vector<std::filesystem::path> paths;
  // Any other response, such as cancel or a closed dialog, gives an empty list.
  if (response == GTK_RESPONSE_ACCEPT) {
    // The caller owns both the returned list and each name in it, so each is freed after being
    // copied into paths.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* item = files; item; item = item->next) {
      paths.emplace_back(static_cast<char*>(item->data));
      g_free(item->data);
    }
    g_slist_free(files);
  }
  g_object_unref(chooser);
  pending->done(std::move(paths));
}

GtkFileChooserAction action_of(const FileDialog& dialog) {
  if (dialog.kind == FileDialog::Kind::save) return GTK_FILE_CHOOSER_ACTION_SAVE;
  return dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

GtkMessageType message_type(MessageDialog::Level level) {
  switch (level) {
    case MessageDialog::Level::warning: return GTK_MESSAGE_WARNING;
    case MessageDialog::Level::error: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_INFO;
  }
}

}  // namespace

GtkDesktop::GtkDesktop(GtkWindow* window, std::string title)
    : window_(window), title_(std::move(title)), executable_(own_executable()) {}

std::expected<void, std::string> GtkDesktop::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (gtk_show_uri_on_window(window_, uri.c_str(), GDK_CURRENT_TIME, &error)) return {};
  // A failure that gives no GError still reports a reason.
  std::string why = error ? error->message : "the system could not open it";
  g_clear_error(&error);
  return std::unexpected(why);
}

void GtkDesktop::choose_files(FileDialog dialog, std::function<void(std::vector<std::filesystem::path>)> done) {
  const bool save = dialog.kind == FileDialog::Kind::save;
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      dialog.title.value_or(title_).c_str(), window_, action_of(dialog), save ? "_Save" : "_Open", "_Cancel");
  auto* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(files, dialog.multiple);
  // Asks before overwriting an existing file, which GTK applies only to save choosers.
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  for (const auto& filter : dialog.filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    // Each extension becomes a glob; for example, "png" matches "*.png".
    for (const auto& extension : filter.extensions) gtk_file_filter_add_pattern(f, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(files, f);
  }
  if (dialog.default_path) {
    const auto& path = *dialog.default_path;
    // The chooser opens in the default path's folder, and the file name is filled in only for a
    // save.
    if (path.has_parent_path()) gtk_file_chooser_set_current_folder(files, path.parent_path().c_str());
    if (save && path.has_filename()) gtk_file_chooser_set_current_name(files, path.filename().c_str());
  }
  g_signal_connect(chooser, "response", G_CALLBACK(chooser_response), new ChooserDone{std::move(done)});
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void GtkDesktop::show_message(MessageDialog dialog, std::function<void()> done) {
  // The message goes through "%s", so any % in it is shown rather than read as a format.
  GtkWidget* box = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, message_type(dialog.level), GTK_BUTTONS_OK, "%s",
                                          dialog.message.c_str());
  gtk_window_set_title(GTK_WINDOW(box), dialog.title.value_or(title_).c_str());
  auto* pending = new std::function<void()>(std::move(done));
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* self, int, gpointer data) {
                     std::unique_ptr<std::function<void()>> finish(static_cast<std::function<void()>*>(data));
                     // The box is destroyed before done runs.
                     gtk_widget_destroy(GTK_WIDGET(self));
                     (*finish)();
                   }),
                   pending);
  gtk_widget_show(box);
}

void GtkDesktop::exit(int code) {
  // Flushes every C output stream, which _Exit would skip.
  std::fflush(nullptr);
  // Nothing is torn down in order: command tasks may still be running.
  std::_Exit(code);
}

std::string GtkDesktop::restart() {
  // executable_ is found once, at construction. Without it, no restart is tried and the reason is
  // returned as text.
  if (!executable_) return "cannot start the program again: its own file cannot be found";
  return relaunch(*executable_);
}

}  // namespace wendrilo::shell::webkitgtk
