#pragma once

#include <string_view>

#include "shell/config.h"

namespace wendrilo::app {

// The cloud service's origin this build was made for ("https://host" in
// production, the local stand-in's loopback origin in the demo build).
std::string_view cloud_origin();

// The program's fixed configuration; built into it, never read from a file.
shell::Config compiled_config();

}  // namespace wendrilo::app
