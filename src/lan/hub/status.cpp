/*
 * Builds the hub's status report. hub_status gathers the port, cloud address, reachability, buffer
 * statistics, certificate fingerprint and bind address from the shared state. status_record lays
 * these out in field order. handle_status gives the full record only to requests whose credentials
 * map to a proven tenant.
 */
#include "lan/hub/status.h"

#include "lan/hub/relaying.h"
#include "lan/hub/token_proving.h"

namespace wendrilo::lan::hub {

HubStatus hub_status(HubState& state) {
  HubStatus status;
  status.port = state.port;
  status.cloud_url = state.cloud_url;
  status.cloud_reachable = cloud_reachable(state);
  status.device_uid = state.hub_id;
  status.serves_spa = state.web_root.has_value();
  status.buffer = buffer_stats(state);
  status.certificate_fingerprint = state.pin;
  status.bind = state.bind;
  return status;
}

common::ordered_json status_record(const HubStatus& status) {
  common::ordered_json out;
  out["port"] = status.port;
  out["serviceType"] = kServiceType;
  out["cloudUrl"] = status.cloud_url;
  out["cloudReachable"] = status.cloud_reachable;
  out["deviceUid"] = status.device_uid;
  out["servesSpa"] = status.serves_spa;
  out["buffer"] = buffer_stats_json(status.buffer);
  out["certificateFingerprint"] = status.certificate_fingerprint;
  out["bind"] = status.bind;
  return out;
}

HubAnswer handle_status(HubState& state, const HubRequest& request) {
  // A request without a proven token gets only the hub's name, port and service type.
  if (!tenant_of_request(state, request_credentials(request.headers))) {
    return json_answer(200, common::json{{"hub", "wendrilo"}, {"port", state.port}, {"serviceType", kServiceType}});
  }
  // The sorted value re-orders the record's keys, as every value the hub builds.
  return json_answer(200, common::json(status_record(hub_status(state))));
}

}  // namespace wendrilo::lan::hub
