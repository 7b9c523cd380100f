/*
 * Turns a HubCertError into one sentence, worded by its kind; only a read error names the path.
 */
#include "lan/hub/cert_error.h"

#include <fmt/format.h>

namespace wendrilo::lan::hub {

std::string HubCertError::text() const {
  switch (kind) {
    case Kind::read:
      return fmt::format("the hub could not read its certificate material at {}: {}", path.string(), cause);
    case Kind::create:
      return fmt::format("the hub could not create its certificate: {}", cause);
    case Kind::load:
      return fmt::format("the hub's certificate could not be loaded into the TLS server: {}", cause);
  }
  // Reached only for a kind value outside the three enumerators; the bare cause is shown then.
  return cause;
}

}  // namespace wendrilo::lan::hub
