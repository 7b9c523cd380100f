/*
 * Drives the updater plugin end to end through a headless shell: a CloudStandIn process serves
 * release manifests and packages, minisign makes a trusted and a stranger's key pair and signs
 * each package, and the plugin replaces a scratch program file. A typical test publishes a
 * release, calls check to get a rid, then passes that rid to download, install or
 * download_and_install and inspects the channel events and the file on disk. One temporary
 * directory and one CloudStandIn are shared by the suite and reset before each test. Separate
 * tests cover the HTTPS client's certificate checks and settings that make create fail.
 */
#include "updater/updater_plugin.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "cloud_stand_in.h"
#include "shell/builder.h"
#include "shell/headless/headless_shell.h"

#include "../support/read_file.h"

namespace wendrilo::updater {
namespace {

using common::ordered_json;
namespace fs = std::filesystem;
using wendrilo::testing::read_file;

// As the page's JSON arrives: an unsigned number.
constexpr std::uint64_t kChannel = 7;

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string base64(std::string_view bytes) {
  // Four characters per started group of three bytes, so 7 bytes give 4 * 3 = 12 characters,
  // padding included.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock also writes a terminating NUL after the text, which lands in the string's own
  // terminator slot.
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return out;
}

// An ELF program's first bytes, then enough body to arrive in several pieces.
std::string program(char fill) { return "\x7f" "ELF" + std::string(300 * 1024, fill); }

// Unlike the shared testing Settled, this keeps every channel message the call produced.
struct Settled {
  bool ok;
  ordered_json value;
  // Channel messages, as the page's channel would receive them.
  std::vector<ordered_json> events;
};

// How a test update is signed and served.
struct Signing {
  // Passes minisign -l, so the signature covers the file itself rather than its BLAKE2b-512
  // digest.
  bool legacy = false;
  // Signs with the stranger's key from SetUpTestSuite, which the plugin's settings do not name.
  bool other_key = false;
  // Served instead of the signed bytes.
  std::optional<std::string> served;
  // The trusted comment to sign; by default one naming the published version.
  std::optional<std::string> signed_comment;
  // Replaces the signature's trusted comment after signing.
  std::optional<std::string> trusted_comment;
};

// The stand-in serves the releases; minisign makes a trusted key pair and a
// stranger's, and signs; the plugin replaces a scratch "program".
class Updater : public ::testing::Test {
 protected:
  // Runs once per suite: the pid in the directory name keeps concurrent runs apart, both key pairs
  // are made without a password and overwriting old ones, and one CloudStandIn is started for all
  // tests.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("wendrilo-updater-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (const char* name : {"trusted", "other"}) {
      const auto base = (dir_ / name).string();
      ASSERT_EQ(std::system(("minisign -G -W -f -p " + base + ".pub -s " + base + ".key >/dev/null").c_str()), 0);
    }
    auto started = testing::CloudStandIn::start();
    ASSERT_TRUE(started) << "the cloud stand-in did not start";
    cloud_.emplace(std::move(*started));
  }
  static void TearDownTestSuite() {
    // Resetting runs CloudStandIn's destructor, which terminates and reaps the node process before
    // the directory goes.
    cloud_.reset();
    fs::remove_all(dir_);
  }

  Updater() {
    write_file(executable(), "old program");
    fs::permissions(executable(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    cloud_->call("POST", "/__double/reset");
  }

  static fs::path executable() { return dir_ / "wendrilo"; }

  // The plugin fills the endpoint's {{target}}, {{arch}} and {{current_version}}, as
  // NoReleaseIsNoUpdate checks; the key is the whole .pub file, both lines, base64-encoded.
  static UpdaterSettings settings() {
    return UpdaterSettings{
        .endpoints = {cloud_->origin + "/api/update/{{target}}/{{arch}}/{{current_version}}"},
        .pubkey = base64(read_file(dir_ / "trusted.pub")),
        .current_version = "1.4.0",
        .executable = executable(),
    };
  }

  // The shell allows exactly the plugin's four commands, each named plugin:updater|<command>;
  // anything else the page asks for is outside this list.
  static shell::headless::HeadlessShell shell_with(UpdaterSettings settings) {
    auto plugin = UpdaterPlugin::create(std::move(settings));
    EXPECT_TRUE(plugin) << plugin.error();
    shell::Builder builder;
    builder.plugin(std::move(*plugin));
    shell::Config config{.identifier = "x"};
    for (const char* command : {"check", "download", "install", "download_and_install"}) {
      config.allowed_plugin_commands.insert(std::string("plugin:updater|") + command);
    }
    return shell::headless::HeadlessShell(std::move(builder).build(std::move(config)));
  }

  // Blocks until the result callback fires, which is why capturing the promise by reference is
  // sound here; events live in a shared_ptr the event callback owns, and each must arrive on
  // kChannel, the id install_args sends.
  Settled call(std::string command, ordered_json args = ordered_json::object()) {
    auto events = std::make_shared<std::pair<std::mutex, std::vector<ordered_json>>>();
    std::promise<std::pair<bool, ordered_json>> settled;
    shell_.invoke(
        "plugin:updater|" + command, std::move(args),
        [&](bool ok, ordered_json value) { settled.set_value({ok, std::move(value)}); },
        [events](std::uint64_t channel, ordered_json message) {
          EXPECT_EQ(channel, kChannel);
          std::lock_guard lock(events->first);
          events->second.push_back(std::move(message));
        });
    auto [ok, value] = settled.get_future().get();
    std::lock_guard lock(events->first);
    // Copies the events under the lock so a message delivered late cannot race the copy.
    return {ok, std::move(value), events->second};
  }

  // Serves `package` as the release `version`, signed as `signing` says.
  void publish(std::string_view version, std::string_view package, const Signing& signing = {},
               bool any_version = false) {
    // Writes the package to one fixed scratch path, signs it into package.minisig with the chosen
    // trusted comment, then uploads either those bytes or signing.served, so a download that
    // differs from what was signed can be staged.
    const auto file = dir_ / "package";
    write_file(file, package);
    const auto key = dir_ / (signing.other_key ? "other.key" : "trusted.key");
    const std::string comment = signing.signed_comment.value_or(fmt::format("test release version:{}", version));
    ASSERT_EQ(std::system(fmt::format("minisign -S {} -s {} -m {} -x {}.minisig -t '{}' >/dev/null",
                                      signing.legacy ? "-l" : "", key.string(), file.string(), file.string(), comment)
                              .c_str()),
              0);
    std::string signature = read_file(file.string() + ".minisig");
    if (signing.trusted_comment) {
      // 18 is the length of the newline plus "trusted comment: ", so at points just past the
      // label; only the text up to the next newline is replaced, leaving the global signature over
      // the old comment in place.
      auto at = signature.find("\ntrusted comment: ") + 18;
      signature.replace(at, signature.find('\n', at) - at, *signing.trusted_comment);
    }
    ASSERT_EQ(cloud_->call("PUT", "/__double/downloads/package",
                           {{"base64", base64(signing.served.value_or(std::string(package)))}})
                  .status,
              200);
    const auto platform = this_platform();
    // The platform entry is keyed target-arch, and the signature file is base64-encoded once more
    // for the manifest.
    ordered_json release{
        {"version", version},
        {"notes", "faster receipts"},
        {"pub_date", "2025-03-01T09:00:00Z"},
        {"platforms",
         {{platform.target + "-" + platform.arch,
           {{"signature", base64(signature)}, {"url", cloud_->origin + "/downloads/package"}}}}},
        {"anyVersion", any_version},
    };
    ASSERT_EQ(cloud_->call("PUT", "/__double/release", {{"release", release}}).status, 200);
  }

  // The rid of the update the check found.
  std::uint64_t check_finds_update() {
    // A missing rid comes back as 0 after the failed expectation is recorded.
    auto found = call("check");
    EXPECT_TRUE(found.ok) << found.value;
    return found.value.value("rid", std::uint64_t{0});
  }

  // onEvent carries the channel as {__wnChannel: id}, the form whose messages call collects and
  // checks against kChannel.
  ordered_json install_args(std::uint64_t rid) { return {{"onEvent", {{"__wnChannel", kChannel}}}, {"rid", rid}}; }

  // Both the program's bytes and the absence of a .wendrilo.update file beside it show nothing was
  // replaced.
  void expect_program_untouched() {
    EXPECT_EQ(read_file(executable()), "old program");
    EXPECT_FALSE(fs::exists(dir_ / ".wendrilo.update"));
  }

  static inline fs::path dir_;
  static inline std::optional<testing::CloudStandIn> cloud_;
  // Initialized per test object, after the suite setup has filled dir_ and cloud_, so every test
  // gets a fresh plugin.
  shell::headless::HeadlessShell shell_ = shell_with(settings());
};

// Nothing has been published since the reset, so check succeeds with null instead of an update.
TEST_F(Updater, NoReleaseIsNoUpdate) {
  auto found = call("check");
  EXPECT_TRUE(found.ok);
  EXPECT_EQ(found.value, nullptr);

  // The endpoint was asked with this build's platform and version filled in.
  const auto platform = this_platform();
  auto requests = common::parse_json<ordered_json>(cloud_->call("GET", "/__double/requests").body);
  ASSERT_TRUE(requests);
  EXPECT_EQ((*requests)["requests"].back()["path"],
            fmt::format("/api/update/{}/{}/1.4.0", platform.target, platform.arch));
}

// Equal, lower and pre-release versions of the running one are all no update; 1.4.0-rc.1 ranks
// below 1.4.0.
TEST_F(Updater, AnOfferedVersionNotAboveTheRunningOneIsNoUpdate) {
  for (const char* version : {"1.4.0", "1.3.9", "1.4.0-rc.1", "0.9.12"}) {
    publish(version, program('a'), {}, /*any_version=*/true);
    auto found = call("check");
    EXPECT_TRUE(found.ok) << version;
    EXPECT_EQ(found.value, nullptr) << version;
  }
}

TEST_F(Updater, ASignedNewerUpdateDownloadsWithProgressAndInstalls) {
  // Runs once per signature form; the program is rewritten each round because the previous round
  // installed over it.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "signed over the file" : "signed over its BLAKE2b-512 digest");
    write_file(executable(), "old program");
    const std::string package = program(legacy ? 'l' : 'p');
    publish("1.5.0", package, {.legacy = legacy});

    auto found = call("check");
    ASSERT_TRUE(found.ok) << found.value;
    // The rid is copied from the answer, since its value is the plugin's to choose; the manifest's
    // notes and pub_date appear as body and date.
    EXPECT_EQ(found.value, (ordered_json{{"rid", found.value["rid"]},
                                         {"currentVersion", "1.4.0"},
                                         {"version", "1.5.0"},
                                         {"date", "2025-03-01T09:00:00Z"},
                                         {"body", "faster receipts"}}));

    auto installed = call("download_and_install", install_args(found.value["rid"].get<std::uint64_t>()));
    ASSERT_TRUE(installed.ok) << installed.value;
    EXPECT_EQ(installed.value, nullptr);

    const auto& events = installed.events;
    // The package is 300 KiB plus the four ELF bytes, so it arrives in several pieces: Started
    // carries the full length, only Progress events follow, Finished closes, and the chunk lengths
    // must add up to the package size.
    ASSERT_GE(events.size(), 4u) << "Started, Progress in several pieces, Finished";
    EXPECT_EQ(events.front(), (ordered_json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
    EXPECT_EQ(events.back(), (ordered_json{{"event", "Finished"}}));
    std::size_t downloaded = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      ASSERT_EQ(events[i]["event"], "Progress") << events[i];
      downloaded += events[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(downloaded, package.size());

    EXPECT_EQ(read_file(executable()), package);
    // Installing keeps the permission bits the fixture set on the old program.
    EXPECT_EQ(fs::status(executable()).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(fs::exists(dir_ / ".wendrilo.update"));
  }
}

TEST_F(Updater, DownloadAloneReplacesNothingUntilInstall) {
  const std::string package = program('d');
  publish("2.0.0", package);
  const auto rid = check_finds_update();

  // Asking to install before downloading is refused with a message saying what to do first.
  auto early = call("install", {{"rid", rid}});
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.value, "updater.install: the update has not been downloaded: download it first");

  // download stages the update with the same rid and leaves the program alone; install then needs
  // only the rid.
  auto downloaded = call("download", install_args(rid));
  ASSERT_TRUE(downloaded.ok) << downloaded.value;
  expect_program_untouched();

  ASSERT_TRUE(call("install", {{"rid", rid}}).ok);
  EXPECT_EQ(read_file(executable()), package);
}

TEST_F(Updater, RefusedUpdatesReplaceNothing) {
  std::string tampered = program('t');
  // Flipping one bit well inside the body is enough for both signature forms to reject it.
  tampered[1000] ^= 1;
  // The version cases show the trusted comment must hold version:<v> as a separate token: glued
  // text does not count, and a second token naming another version is caught; a package starting
  // MZ is refused by its content.
  const struct {
    const char* name;
    std::string package;
    Signing signing;
    std::string error;
  } cases[] = {
      {"tampered file", program('t'), {.served = tampered},
       "the update was refused: the signature does not match the update's contents"},
      {"tampered file, legacy signature", program('t'), {.legacy = true, .served = tampered},
       "the update was refused: the signature does not match the update's contents"},
      {"another key", program('o'), {.other_key = true}, "the update was refused: the update was signed by another key"},
      {"edited trusted comment", program('c'), {.trusted_comment = "test release, approved"},
       "the update was refused: the signature's trusted comment does not verify"},
      {"an old signed release offered as newer", program('r'), {.signed_comment = "test release version:1.3.0"},
       "the update was refused: the signature's trusted comment names version \"1.3.0\", not the offered \"1.5.0\""},
      {"a trusted comment naming no version", program('n'), {.signed_comment = "test release"},
       "the update was refused: the signature's trusted comment names no version"},
      {"a version glued to other text", program('g'), {.signed_comment = "test release,version:1.5.0"},
       "the update was refused: the signature's trusted comment names no version"},
      {"a second, other version", program('s'), {.signed_comment = "version:1.5.0\tversion:1.3.0"},
       "the update was refused: the signature's trusted comment names version \"1.3.0\", not the offered \"1.5.0\""},
      {"a Windows installer", "MZ windows setup", {},
       "the update package cannot be installed on Linux: it is a Windows program or installer, not a Linux program"},
  };
  // Each case publishes over the previous one; only the prefix of the error is compared, so text
  // after the reason is not checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish("1.5.0", c.package, c.signing);
    auto refused = call("download_and_install", install_args(check_finds_update()));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.value.get<std::string>().starts_with("updater.download_and_install: " + c.error))
        << refused.value;
    expect_program_untouched();
  }
}

TEST_F(Updater, EndpointFailuresAreReportedAndTheNextEndpointIsTried) {
  publish("1.5.0", program('e'));
  const auto platform = this_platform();
  const std::string path = fmt::format("/api/update/{}/{}/1.4.0", platform.target, platform.arch);
  cloud_->call("POST", "/__double/faults", {{"path", path}, {"status", 503}});
  auto failed = call("check");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "updater.check: no update endpoint answered: " + cloud_->origin + path +
                              " answered status 503");

  // A second endpoint steps in for one that fails.
  auto settings_ = settings();
  // Another endpoint goes ahead of the usual one and the shell is rebuilt with the new list; the
  // check must still end with the 1.5.0 release.
  settings_.endpoints.insert(settings_.endpoints.begin(), cloud_->origin + "/api/missing/{{current_version}}");
  shell_ = shell_with(std::move(settings_));
  auto found = call("check");
  ASSERT_TRUE(found.ok) << found.value;
  EXPECT_EQ(found.value["version"], "1.5.0");
}

TEST_F(Updater, UnknownRidsAreRefused) {
  // A missing rid, one never issued by this fresh plugin, and a rid given as a string all get the
  // same refusal.
  for (auto args : {ordered_json::object(), ordered_json{{"rid", 999}}, ordered_json{{"rid", "1"}}}) {
    auto refused = call("download_and_install", args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, "updater.download_and_install: no update with that rid: check for one first");
  }
}

// Over https the server's certificate must chain to a trusted root and name
// the address; the stand-in's own certificate is trusted only when the test
// says so through OpenSSL's SSL_CERT_FILE.
TEST(UpdateClient, HttpsChecksTheServersCertificate) {
  auto cloud = testing::CloudStandIn::start(/*https=*/true);
  ASSERT_TRUE(cloud);
  ASSERT_TRUE(cloud->origin.starts_with("https://127.0.0.1:"));
  const Request status{.url = cloud->origin + "/api/status"};

  // With nothing trusting the self-signed certificate, the request fails in the TLS handshake and
  // the error names the full URL.
  auto untrusted = fetch_text(status);
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().find("the TLS handshake with " + cloud->origin + "/api/status failed: "),
            std::string::npos)
      << untrusted.error();

  const auto cert = fs::temp_directory_path() / ("wendrilo-stand-in-" + std::to_string(::getpid()) + ".pem");
  ASSERT_EQ(std::system(fmt::format("openssl s_client -connect {} </dev/null 2>/dev/null | openssl x509 >{}",
                                    cloud->origin.substr(8), cert.string())
                            .c_str()),
            0);
  ::setenv("SSL_CERT_FILE", cert.c_str(), 1);
  // Both fetches run while SSL_CERT_FILE points at the PEM, and the environment and file are
  // restored before any assertion can end the test early.
  auto trusted = fetch_text(status);
  // The same certificate reached under another name is refused.
  const std::string renamed_url = "https://localhost:" + cloud->origin.substr(cloud->origin.rfind(':') + 1) + "/";
  auto renamed = fetch_text(Request{.url = renamed_url});
  ::unsetenv("SSL_CERT_FILE");
  fs::remove(cert);
  ASSERT_TRUE(trusted) << trusted.error();
  EXPECT_EQ(trusted->status, 200u);
  ASSERT_FALSE(renamed);
  EXPECT_NE(renamed.error().find("the TLS handshake with " + renamed_url + " failed: "), std::string::npos)
      << renamed.error();
}

// Each case breaks one setting and create must fail with exactly that reason; the final call shows
// a valid key, an https IPv6 endpoint with a template and a three-number version are accepted.
TEST(UpdaterSettings, UnusableSettingsKeepThePluginOut) {
  const auto key = [](std::string_view file) { return base64(file); };
  const std::string good_key =
      key("untrusted comment: minisign public key F2E6FBED0EF4481F\n"
          "RWQfSPQO7fvm8lBUV7aGTzretXCAzu7piHNxmdMhbWpjASyVkp6lZlHv\n");
  // The second key drops the comment line, the third shortens the key line, and version 1.4 lacks
  // its third number.
  const struct {
    std::string pubkey;
    std::string endpoint;
    std::string version;
    std::string error;
  } cases[] = {
      {"not base64!", "http://127.0.0.1/u", "1.4.0", "the public key is not base64 text"},
      {key("RWQfSPQO7fvm8lBUV7aGTzretXCAzu7piHNxmdMhbWpjASyVkp6lZlHv\n"), "http://127.0.0.1/u", "1.4.0",
       "the public key is not a minisign key file of two lines"},
      {key("untrusted comment: x\nRWQfSPQO7fvm8lBUV7aGTzretXCAzu7piHNxmdMhbWpjASyVkp6l\n"), "http://127.0.0.1/u",
       "1.4.0", "the public key's key line is not an Ed25519 minisign key"},
      {good_key, "ftp://127.0.0.1/u", "1.4.0",
       "an update endpoint is unusable: \"ftp://127.0.0.1/u\" is not a usable address: only http and https are fetched"},
      {good_key, "http://127.0.0.1/u", "1.4", "the running version \"1.4\" is unreadable"},
  };
  for (const auto& c : cases) {
    auto plugin = UpdaterPlugin::create(
        {.endpoints = {c.endpoint}, .pubkey = c.pubkey, .current_version = c.version, .executable = "/nowhere"});
    ASSERT_FALSE(plugin) << c.error;
    EXPECT_EQ(plugin.error(), c.error);
  }
  EXPECT_TRUE(UpdaterPlugin::create({.endpoints = {"https://[::1]:8443/u/{{arch}}"},
                                     .pubkey = good_key,
                                     .current_version = "1.4.0",
                                     .executable = "/nowhere"}));
}

}  // namespace
}  // namespace wendrilo::updater
