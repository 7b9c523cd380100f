#pragma once

#include <string>
#include <string_view>

#include "lan/hub/credentials.h"

namespace wendrilo::lan::hub {

// A request as the server hands it to a handler, its body read whole.
struct HubRequest {
  std::string method;
  std::string target;  // the path and its query, as sent
  Headers headers;
  std::string body;

  std::string_view path() const { return std::string_view(target).substr(0, target.find('?')); }
  std::string_view query() const {
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
  }
};

}  // namespace wendrilo::lan::hub
