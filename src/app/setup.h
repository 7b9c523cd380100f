#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "lan/hub/control.h"
#include "shell/builder.h"

namespace wendrilo::app {

// Registers the program's states, plugins, setup hook and invoke handler. The
// window and the headless harness build the same application from it.
void configure(shell::Builder& builder);
// The same with another time limit for the statements of one database command.
void configure(shell::Builder& builder, std::chrono::seconds statement_limit);

// Runs once when the event loop is ready and the window exists; never fails.
void app_setup(const shell::AppHandle& app);

// Adds the self-updater from the configuration's updater section; when it cannot
// be added, says why on standard error and answers false.
bool add_updater(const shell::AppHandle& app);

// The shell's view of the compiled configuration.
shell::Config shell_config();

// What the LAN hub starts from; there is none without an application-data
// directory, and then the hub stays off for the whole run.
using HubBoot = lan::hub::HubBoot;

// Resolves the directories; says so on standard error when there is no data directory.
std::optional<HubBoot> hub_boot(const shell::AppHandle& app, const std::string& device_id);

}  // namespace wendrilo::app
