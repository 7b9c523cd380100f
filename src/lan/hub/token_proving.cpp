/*
 * Keeps the hub's record of which bearer tokens the cloud accepted and for which tenant.
 * prove_token records a token in memory under state.tokens.lock, then writes its fingerprint to
 * the buffer under state.buffer.lock, releasing the first before taking the second.
 * tenant_of_request looks a request's token up by fingerprint, and forget_token drops it from
 * memory and the buffer. Proving and looking up both make the raw token its tenant's latest.
 */
#include "lan/hub/token_proving.h"

#include <chrono>

#include "common/log.h"
#include "lan/hub/relay_statements.h"

namespace wendrilo::lan::hub {

namespace {

// A proven token's row says when it was last seen accepted, for the pruning at
// start; within this much it is not written again, so that relaying a till's
// requests does not cost a database write each.
constexpr auto kRestamp = std::chrono::hours(1);

// The tenant a token's claims name: a non-empty string "ten" member.
std::optional<std::string> claimed_tenant(const common::json& claims) {
  if (!claims.is_object()) return std::nullopt;
  const auto ten = claims.find("ten");
  // get_ref tests the string for emptiness in place, before any copy is made.
  if (ten == claims.end() || !ten->is_string() || ten->get_ref<const std::string&>().empty()) return std::nullopt;
  return ten->get<std::string>();
}

// Makes the token the latest of its tenant, and of its device when it names one.
void remember_latest(TokenStore& store, const std::string& tenant, const std::string& token,
                     const std::optional<std::string>& device) {
  // insert_or_assign, so the token seen last replaces an earlier one; without a device only the
  // tenant's entry moves.
  store.latest_by_tenant.insert_or_assign(tenant, token);
  if (device) store.latest_by_device.insert_or_assign({tenant, *device}, token);
}

}  // namespace

std::optional<std::string> tenant_of_request(HubState& state, const RequestCredentials& credentials) {
  if (!credentials.token) return std::nullopt;
  std::lock_guard held(state.tokens.lock);
  TokenStore& store = state.tokens.value;
  // The map is keyed by fingerprint, so the raw token is hashed first and the raw text is never
  // compared.
  const auto found = store.proven.find(token_fingerprint(*credentials.token));
  if (found == store.proven.end()) return std::nullopt;
  const std::string tenant = found->second;
  remember_latest(store, tenant, *credentials.token, credentials.token_device);
  return tenant;
}

void prove_token(HubState& state, const std::string& token) {
  // Claims that don't decode, or that name no tenant, return here without touching memory or the
  // buffer.
  const auto claims = token_claims(token);
  if (!claims) return;
  const auto tenant = claimed_tenant(*claims);
  if (!tenant) return;
  const auto device = claimed_device(*claims);
  const std::string fingerprint = token_fingerprint(token);
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard held(state.tokens.lock);
    TokenStore& store = state.tokens.value;
    const auto [proven, added] = store.proven.try_emplace(fingerprint, *tenant);
    // same holds only for a fingerprint already proven for this very tenant; one proven for
    // another tenant is moved over and always written again.
    const bool same = !added && proven->second == *tenant;
    proven->second = *tenant;
    remember_latest(store, *tenant, token, device);
    const auto written = store.stored.find(fingerprint);
    // A row written 20 minutes ago for this tenant is skipped; one written 70 minutes ago is
    // written again. Memory is updated either way.
    if (same && written != store.stored.end() && now - written->second < kRestamp) return;
  }
  std::expected<void, std::string> stored;
  {
    std::lock_guard held(state.buffer.lock);
    const RelayValue values[] = {fingerprint, *tenant};
    // The upsert repoints an existing row at the new tenant and restamps proven_at instead of
    // failing on the duplicate fingerprint.
    stored = run_statement(state.buffer.value,
                           "INSERT INTO relay_proven_tokens (token_sha256, tenant_uid) VALUES (?1, ?2) "
                           "ON CONFLICT(token_sha256) DO UPDATE SET tenant_uid = excluded.tenant_uid, "
                           "proven_at = datetime('now')",
                           values, Caching::cached);
  }
  // After a failed write stored keeps its old time or stays unset, so a later proof of the token
  // tries the write again.
  if (!stored) {
    common::log_line("LAN hub could not persist a proven token: " + stored.error());
    return;
  }
  std::lock_guard held(state.tokens.lock);
  // Recorded only after the row is written, with the time taken before the write.
  state.tokens.value.stored.insert_or_assign(fingerprint, now);
}

std::optional<std::string> forget_token(HubState& state, const std::string& token) {
  // Hashed before the lock is taken, keeping the locked section short.
  const std::string fingerprint = token_fingerprint(token);
  {
    std::lock_guard held(state.tokens.lock);
    TokenStore& store = state.tokens.value;
    const auto found = store.proven.find(fingerprint);
    if (found == store.proven.end()) return std::nullopt;
    const std::string tenant = found->second;
    store.proven.erase(found);
    store.stored.erase(fingerprint);
    if (auto latest = store.latest_by_tenant.find(tenant);
        latest != store.latest_by_tenant.end() && latest->second == token) {
      store.latest_by_tenant.erase(latest);
    }
    // Device entries are matched by raw token, across every tenant.
    std::erase_if(store.latest_by_device, [&](const auto& entry) { return entry.second == token; });
  }
  // The delete's result is ignored: memory has already forgotten the token either way.
  std::lock_guard held(state.buffer.lock);
  const RelayValue values[] = {fingerprint};
  (void)run_statement(state.buffer.value, "DELETE FROM relay_proven_tokens WHERE token_sha256 = ?1", values,
                      Caching::fresh);
  return fingerprint;
}

}  // namespace wendrilo::lan::hub
