/*
 * Shows native file and message dialogs for the page. The arguments become a dialog description,
 * the desktop shows it, and the dialog's callback answers the call later, after handle has
 * returned. Each path a file dialog returns is recorded in the shared PickedPaths before the
 * answer goes out.
 */
#include "shell/plugins/dialog.h"

#include "shell/app_handle.h"
#include "shell/plugins/arguments.h"

namespace wendrilo::shell::plugins {

namespace {

using common::ordered_json;

// Entries that are not objects are skipped, a filter without a string name gets an empty one, and
// non-string extensions are dropped: {"name":"Img","extensions":["png",3]} gives Img with just
// png.
std::vector<FileFilter> filters_of(const ordered_json& options) {
  std::vector<FileFilter> filters;
  auto it = options.find("filters");
  if (it == options.end() || !it->is_array()) return filters;
  for (const auto& item : *it) {
    if (!item.is_object()) continue;
    FileFilter filter{text_member(item, "name").value_or(""), {}};
    if (auto ext = item.find("extensions"); ext != item.end() && ext->is_array()) {
      for (const auto& e : *ext) {
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
      }
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// The dialog's options: the "options" member, or the arguments themselves.
const ordered_json& options_of(const Invoke& call) {
  const ordered_json& args = arguments(call);
  auto it = args.find("options");
  return it != args.end() && it->is_object() ? *it : args;
}

FileDialog file_dialog(FileDialog::Kind kind, const ordered_json& options) {
  FileDialog dialog{.kind = kind, .title = text_member(options, "title"), .filters = filters_of(options)};
  if (auto path = text_member(options, "defaultPath")) dialog.default_path = *path;
  // Multiple selection and directory picking are read only for open dialogs; save dialogs keep the
  // defaults.
  if (kind == FileDialog::Kind::open) {
    dialog.multiple = flag_member(options, "multiple", false);
    dialog.directory = flag_member(options, "directory", false);
  }
  return dialog;
}

MessageDialog::Level level_of(const ordered_json& options) {
  // Any kind other than warning or error, or none at all, gives an info dialog.
  auto kind = text_member(options, "kind").value_or("info");
  if (kind == "warning") return MessageDialog::Level::warning;
  if (kind == "error") return MessageDialog::Level::error;
  return MessageDialog::Level::info;
}

}  // namespace

DialogPlugin::DialogPlugin(std::shared_ptr<PickedPaths> picked) : picked_(std::move(picked)) {}

bool DialogPlugin::handle(const AppHandle& app, std::string_view command, Invoke& call) {
  if (command != "open" && command != "save" && command != "message") return false;
  auto desktop = desktop_or_refuse(app, call, name(), command);
  if (!desktop) return true;
  const ordered_json& options = options_of(call);
  // The responder leaves the call and becomes shared, so the callbacks, which run after handle
  // returns, own it.
  auto responder = std::make_shared<Responder>(std::move(call.responder));

  if (command == "message") {
    auto text = text_member(options, "message");
    if (!text) {
      responder->reject("dialog.message: the message text is missing");
      return true;
    }
    desktop->show_message(MessageDialog{*text, text_member(options, "title"), level_of(options)},
                          [responder] { responder->resolve(true); });
    return true;
  }

  auto dialog = file_dialog(command == "open" ? FileDialog::Kind::open : FileDialog::Kind::save, options);
  const bool many = dialog.multiple;
  desktop->choose_files(std::move(dialog), [responder, many, picked = picked_](std::vector<std::filesystem::path> paths) {
    // Paths are recorded before the answer, so a page that hears a path can pass it to file access
    // at once.
    for (const auto& path : paths) picked->add(path);
    // An empty choice answers null. Without multiple, the first path is answered as a string; with
    // it, every path is answered as an array, even a single one.
    if (paths.empty()) return responder->resolve(nullptr);
    if (!many) return responder->resolve(paths.front().string());
    ordered_json list = ordered_json::array();
    for (const auto& path : paths) list.push_back(path.string());
    responder->resolve(std::move(list));
  });
  return true;
}

}  // namespace wendrilo::shell::plugins
