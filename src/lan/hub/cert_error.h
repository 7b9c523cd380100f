#pragma once

#include <filesystem>
#include <string>

namespace wendrilo::lan::hub {

// Why the hub's key and certificate cannot be served.
struct HubCertError {
  enum class Kind { read, create, load };
  Kind kind;
  std::filesystem::path path;  // the file or directory of a read error
  std::string cause;

  std::string text() const;
};

}  // namespace wendrilo::lan::hub
