/*
 * Fingerprints tokens, rebuilds the proven fingerprint-to-tenant map from the relay buffer, and
 * finds an access token in nested JSON.
 */
#include "lan/hub/token_store.h"

#include "common/log.h"
#include "lan/hub/relay_statements.h"
#include "lan/hub/sha256_hex.h"

namespace wendrilo::lan::hub {

std::string token_fingerprint(std::string_view token) {
  return sha256_hex(token);
}

std::vector<std::pair<std::string, std::string>> reload_proven_tokens(RelayBuffer& buffer) {
  std::vector<std::pair<std::string, std::string>> rows;
  // Each row's two text columns are copied out; a column that fails to read returns its error from
  // the row callback.
  auto ran = run_statement(buffer, "SELECT token_sha256, tenant_uid FROM relay_proven_tokens", {}, Caching::fresh,
                           [&](sqlite3_stmt* row) -> std::expected<void, std::string> {
                             auto fingerprint = text_column(row, 0);
                             if (!fingerprint) return std::unexpected(fingerprint.error());
                             auto tenant = text_column(row, 1);
                             if (!tenant) return std::unexpected(tenant.error());
                             rows.emplace_back(std::move(*fingerprint), std::move(*tenant));
                             return {};
                           });
  // Any failure gives no rows at all, not the rows read before it.
  if (!ran) {
    common::log_line("LAN hub could not reload its proven tokens: " + ran.error());
    return {};
  }
  return rows;
}

TokenStore token_store_from(std::vector<std::pair<std::string, std::string>> rows) {
  TokenStore store;
  // A repeated fingerprint keeps the tenant of its last row.
  for (auto& [fingerprint, tenant] : rows) store.proven.insert_or_assign(std::move(fingerprint), std::move(tenant));
  return store;
}

std::optional<std::string> find_access_token(const common::json& value, unsigned depth) {
  // depth counts this level: depth 1 checks only this object's own accessToken, and depth 0 checks
  // nothing.
  if (depth == 0 || !value.is_object()) return std::nullopt;
  const auto direct = value.find("accessToken");
  if (direct != value.end() && direct->is_string() && !direct->get_ref<const std::string&>().empty()) {
    return direct->get<std::string>();
  }
  // common::json keeps its members in ascending key order.
  for (const auto& member : value) {
    if (auto found = find_access_token(member, depth - 1)) return found;
  }
  return std::nullopt;
}

}  // namespace wendrilo::lan::hub
