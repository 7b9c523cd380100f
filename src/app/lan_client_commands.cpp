/*
 * Command tasks for the LAN client side: listing, removing and creating pairings with a hub,
 * probing a hub, and forwarding requests through a paired hub. Each task reads the managed
 * LanClient and its arguments on its own thread. It then hands the network work to the LAN runtime
 * through after_network, which moves the Call into the completion so that no thread waits.
 * Blocking file work that follows the network, such as saving a new pairing or forgetting a gone
 * one, moves the Call again, this time onto the shared pool through on_shared_pool. Once moved,
 * the Call must not be touched by the code that moved it.
 */
#include "app/lan_client_commands.h"

#include <exception>

#include <boost/asio/co_spawn.hpp>

#include "common/runtime.h"
#include "lan/client/fetch.h"
#include "lan/client/hub_address.h"
#include "lan/client/hub_exchange.h"
#include "lan/client/lan_client.h"
#include "lan/client/outcomes.h"
#include "lan/client/pairing.h"
#include "lan/client/pairing_store.h"
#include "lan/client/pin_digits.h"
#include "lan/client/runtime.h"

namespace wendrilo::app {

using common::ordered_json;
using namespace lan::client;

namespace {

// port passes through the u16 decode, so values above 65535 are already refused there; 0 still
// gets through.
struct HubAddress {
  std::string host;
  std::uint16_t port;
};

// "host" then "port", in the order the page's arguments are checked.
std::optional<HubAddress> hub_address(Call& call) {
  auto host = call.required<std::string>("host");
  if (!host) return std::nullopt;
  // This is reached only when host decoded, so a bad host stops the task before port is looked at.
  auto port = call.required<std::uint16_t>("port");
  if (!port) return std::nullopt;
  return HubAddress{std::move(*host), *port};
}

// Runs the network work on the LAN runtime and hands its result, there, to
// `then` with the call: no other thread waits for the network. The call moves
// along and is settled by `then` or by the boundary around it.
template <class T, class Then>
void after_network(Call& call, boost::asio::awaitable<T> work, Then then) {
  // The completion runs on the LAN runtime's thread. An exception escaping the work goes to
  // reject_escaped; a result goes to then inside run_guarded, so an exception thrown by then also
  // ends at the boundary.
  boost::asio::co_spawn(lan_client_runtime(), std::move(work),
                        [call = std::move(call), then = std::move(then)](std::exception_ptr error, T result) mutable {
                          if (error) return reject_escaped(call, error);
                          run_guarded(call, [&](Call& moved) { then(moved, std::move(result)); });
                        });
}

// Blocking file work after the network: back to the shared pool, under its own boundary.
template <class Work>
void on_shared_pool(Call& call, Work work) {
  // No lane is named here. The call moves once more, so ownership passes from the network
  // completion to this task.
  common::spawn([call = std::move(call), work = std::move(work)]() mutable { run_guarded(call, work); });
}

// pairing_forgotten tells the page whether this answer made the local pairing be dropped.
FetchOutcome fetch_response(HubResponse answer, bool pairing_forgotten) {
  return Response{answer.status, std::move(answer.content_type), std::move(answer.body), pairing_forgotten};
}

// Looks the pairing up and opens its credential here, sends on the LAN
// runtime and answers from there, unless the answer says the pairing is gone:
// then it is forgotten on the shared pool, whatever forgetting answers.
void fetch_through_hub(Call& call, std::shared_ptr<LanClient> client, const FetchRequest& request) {
  // Building the request reads the stored pairing, so a missing pairing or a failed credential is
  // answered at once, without any network work.
  auto hub_request = fetch_hub_request(*client, request);
  if (!hub_request) return call.settle(respond_json(outcome_json(FetchOutcome(std::move(hub_request.error())))));
  // client is shared by the completion and any later pool task, so it outlives this call's thread.
  after_network(call, send_to_hub(std::move(*hub_request), kFetchAnswerLimit),
                [client, host = request.host, port = request.port](Call& call,
                                                                   std::expected<HubResponse, LanError> answer) {
                  if (!answer) return call.settle(respond_json(outcome_json(FetchOutcome(std::move(answer.error())))));
                  // Any answer that pairing_gone does not flag is relayed as it is, with
                  // pairing_forgotten false.
                  if (!pairing_gone(*answer)) {
                    return call.settle(respond_json(outcome_json(fetch_response(std::move(*answer), false))));
                  }
                  // Forgetting writes the pairing file, so it leaves the LAN runtime; the page
                  // still gets the hub's answer, marked forgotten.
                  on_shared_pool(call, [client, host, port, answer = std::move(*answer)](Call& call) mutable {
                    forget_pairing(*client, host, port);
                    call.settle(respond_json(outcome_json(fetch_response(std::move(answer), true))));
                  });
                });
}

}  // namespace

void lan_paired_command(Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  // The pairings are loaded and turned into JSON inside with_file; an empty store answers an empty
  // array.
  auto hubs = client->with_file([&] {
    ordered_json list = ordered_json::array();
    for (const auto& stored : load_pairings(client->data_dir())) {
      list.push_back(paired_hub_json(paired_hub_view(stored)));
    }
    return list;
  });
  call.settle(respond_json(std::move(hubs)));
}

void lan_unpair_command(Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  // The result of forget_pairing is answered as JSON; host and port are not validated first,
  // unlike in probe.
  call.settle(respond_json(ordered_json(forget_pairing(*client, address->host, address->port))));
}

void lan_probe_command(Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  // Checked before any network work: port 0, or a host that is_valid_hub_host refuses, answers
  // kHostInvalid with no detail.
  if (address->port == 0 || !is_valid_hub_host(address->host)) {
    return call.settle(respond_json(outcome_json(ProbeOutcome(lan_error(refusals::kHostInvalid, std::nullopt)))));
  }
  after_network(call, probe_hub(address->host, address->port),
                [](Call& call, std::expected<std::string, LanError> pin) {
                  if (!pin) return call.settle(respond_json(outcome_json(ProbeOutcome(std::move(pin.error())))));
                  // A PIN that pin_digits can't render still counts as a successful probe, with
                  // empty digits beside the raw PIN.
                  auto digits = pin_digits(*pin).value_or("");
                  const ProbeOutcome probed = Probed{std::move(*pin), std::move(digits)};
                  call.settle(respond_json(outcome_json(probed)));
                });
}

void lan_pair_command(Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  // The arguments are decoded in the order host, port, code, deviceUid, fingerprint, and the first
  // failure stops the task.
  auto code = call.required<std::string>("code");
  if (!code) return;
  auto device_uid = call.required<std::string>("deviceUid");
  if (!device_uid) return;
  auto fingerprint = call.required<std::string>("fingerprint");
  if (!fingerprint) return;
  // The attempt is copied into the network completion and then moved into the pool task, because
  // store_pairing needs it after the answer arrives.
  PairingAttempt attempt{std::move(address->host), address->port, std::move(*code), std::move(*device_uid),
                         std::move(*fingerprint)};
  auto request = pairing_request(attempt);
  // A request that can't be built is answered at once, before any network work.
  if (!request) return call.settle(respond_json(outcome_json(PairOutcome(std::move(request.error())))));
  after_network(call, send_to_hub(std::move(*request), kPairingAnswerLimit),
                [client, attempt](Call& call, std::expected<HubResponse, LanError> answer) mutable {
                  // Sealing and saving the file are blocking work.
                  on_shared_pool(call, [client, attempt = std::move(attempt),
                                        answer = std::move(answer)](Call& call) mutable {
                    // Even a network failure reaches store_pairing, inside answer, and comes back
                    // as the PairOutcome's error.
                    auto paired = store_pairing(*client, attempt, std::move(answer));
                    call.settle(respond_json(outcome_json(
                        paired ? PairOutcome(Paired{std::move(*paired)}) : PairOutcome(std::move(paired.error())))));
                  });
                });
}

void lan_fetch_command(Call& call) {
  auto client = call.state<LanClient>("client");
  if (!client) return;
  auto address = hub_address(call);
  if (!address) return;
  auto method = call.required<std::string>("method");
  if (!method) return;
  auto path = call.required<std::string>("path");
  if (!path) return;
  auto headers = call.required<Headers>("headers");
  if (!headers) return;
  // body may be absent, which leaves an empty inner optional; a body of the wrong type stops the
  // task.
  auto body = call.optional<std::string>("body");
  if (!body) return;
  fetch_through_hub(call, client,
                    FetchRequest{std::move(address->host), address->port, std::move(*method), std::move(*path),
                                 std::move(*headers), std::move(*body)});
}

}  // namespace wendrilo::app
