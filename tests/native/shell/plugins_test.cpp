/*
 * Checks that the dialog, fs and opener plugins, built into one headless shell around a shared
 * PickedPaths record, let fs commands reach only files the user picked in a dialog, however the
 * path is spelled. Each test sets the scripted desktop's choice, runs a dialog command so that
 * choice is recorded as picked, then calls fs commands on picked and unpicked paths. Most calls go
 * through testing::call with JSON arguments. write_file instead routes a hand-built Invoke so the
 * bytes travel as the body and the path as a header.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "shell/builder.h"
#include "shell/plugins/dialog.h"
#include "shell/plugins/fs.h"
#include "shell/plugins/opener.h"

namespace wendrilo::shell {
namespace {

using common::ordered_json;
namespace fs = std::filesystem;

// A desktop whose user always picks `choice` and whose system opens anything.
class ScriptedDesktop : public Desktop {
 public:
  // Handed unchanged to every file dialog; an empty list plays a cancelled dialog, which the
  // dialog commands answer with null.
  std::vector<fs::path> choice;
  // Every URI that reached the system, in order, so the opener test can count that refused URLs
  // never arrived here.
  std::vector<std::string> opened;

  std::expected<void, std::string> open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return {};
  }
  // done runs before choose_files returns, with the choice as it stood at that moment.
  void choose_files(FileDialog, std::function<void(std::vector<fs::path>)> done) override { done(choice); }
  void show_message(MessageDialog, std::function<void()> done) override { done(); }
  // A test that made the shell exit would abort the whole test binary rather than pass quietly.
  void exit(int) override { std::abort(); }
  std::string restart() override { return "not here"; }
};

class Plugins : public ::testing::Test {
 protected:
  // The folder is named by process id, so concurrent test binaries do not share it; each test in
  // this process reuses it, and the destructor removes it.
  Plugins() : dir_(fs::temp_directory_path() / ("wendrilo-plugins-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    // One PickedPaths goes to all three plugins, and the tests rely on a pick made through
    // DialogPlugin being what FsPlugin checks paths against.
    auto picked = std::make_shared<plugins::PickedPaths>();
    Builder builder;
    builder.plugin(std::make_unique<plugins::OpenerPlugin>(picked))
        .plugin(std::make_unique<plugins::DialogPlugin>(picked))
        .plugin(std::make_unique<plugins::FsPlugin>(picked));
    Config config{.identifier = "x", .allowed_plugin_commands = {"plugin:dialog|open", "plugin:dialog|save",
                                                                 "plugin:fs|read_file", "plugin:fs|write_file",
                                                                 "plugin:fs|open", "plugin:fs|write",
                                                                 "plugin:resources|close", "plugin:opener|open_url"},
                  .opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"}};
    shell_.emplace(std::move(builder).build(std::move(config)));
    // The desktop must be attached before any dialog command runs, or there is nothing to pick
    // from.
    shell_->handle().attach_desktop(desktop_);
  }
  ~Plugins() override { fs::remove_all(dir_); }

  testing::Settled call(std::string command, ordered_json args = ordered_json::object()) {
    return testing::call(*shell_, std::move(command), std::move(args));
  }
  // The path header is the absolute path with its leading slash percent-encoded:
  // /tmp/d/receipt.pdf is sent as %2Ftmp/d/receipt.pdf.
  testing::Settled write_file(const fs::path& path, std::vector<std::uint8_t> bytes) {
    std::promise<testing::Settled> settled;
    Invoke invoke{"plugin:fs|write_file", std::move(bytes),
                  Responder([&](bool ok, ordered_json v) { settled.set_value({ok, std::move(v)}); }),
                  {{"path", "%2F" + path.relative_path().string()}}};
    shell_->handle().route(std::move(invoke));
    // This blocks until the responder fires, so a command that never answers hangs the test.
    return settled.get_future().get();
  }

  fs::path dir_;
  std::shared_ptr<ScriptedDesktop> desktop_ = std::make_shared<ScriptedDesktop>();
  std::optional<headless::HeadlessShell> shell_;
};

// Every refused read answers with this exact reason, whichever unpicked spelling was asked for.
const char* kRefused = "fs.read_file: only a file chosen in a dialog during this run can be used";

TEST_F(Plugins, FilesAreReachableOnlyOnceTheUserPickedThem) {
  const fs::path file = dir_ / "export.csv";
  std::ofstream(file) << "ab";
  // Before any pick, even a file that exists is refused.
  EXPECT_EQ(call("plugin:fs|read_file", {{"path", file.string()}}).value, kRefused);

  desktop_->choice = {file};
  auto picked = call("plugin:dialog|open", {{"options", {{"multiple", false}}}});
  EXPECT_EQ(picked.value, file.string());
  auto read = call("plugin:fs|read_file", {{"path", file.string()}});
  EXPECT_TRUE(read.ok);
  // Bytes come back as a JSON array of numbers, so "ab" reads as 97 and 98.
  EXPECT_EQ(read.value, (ordered_json{'a', 'b'}));

  // Other spellings of paths that were never picked stay out of reach.
  for (auto other : {(dir_ / "other.csv").string(), (dir_ / "x" / ".." / ".." / "etc").string(), std::string("export.csv")}) {
    // A sibling, a ".." walk out of the folder and a bare relative name are all refused.
    EXPECT_EQ(call("plugin:fs|read_file", {{"path", other}}).value, kRefused) << other;
  }
  // A "." spelling that names the picked file is accepted.
  EXPECT_TRUE(call("plugin:fs|read_file", {{"path", (dir_ / "." / "export.csv").string()}}).ok);
}

TEST_F(Plugins, ASpellingThroughALinkReachesOnlyThePickedFile) {
  // "link/../export.csv" matches the pick lexically, but the system would walk
  // the link and land on deep/export.csv.
  const fs::path file = dir_ / "export.csv";
  std::ofstream(file) << "ab";
  fs::create_directories(dir_ / "deep" / "inner");
  std::ofstream(dir_ / "deep" / "export.csv") << "secret";
  // link points into deep/inner, so on disk link/.. is deep and not dir_.
  fs::create_directory_symlink(dir_ / "deep" / "inner", dir_ / "link");
  desktop_->choice = {file};
  call("plugin:dialog|open", ordered_json::object());

  const std::string through_link = (dir_ / "link" / ".." / "export.csv").string();
  auto read = call("plugin:fs|read_file", {{"path", through_link}});
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.value, (ordered_json{'a', 'b'}));
  EXPECT_TRUE(write_file(dir_ / "link" / ".." / "export.csv", {'x'}).ok);
  // The write replaced "ab" with 'x' in the picked file (1 byte), while deep/export.csv keeps
  // "secret" (6 bytes).
  EXPECT_EQ(fs::file_size(file), 1u);
  EXPECT_EQ(fs::file_size(dir_ / "deep" / "export.csv"), 6u);
}

TEST_F(Plugins, SavedFilesAreWrittenWholeOrByStream) {
  const fs::path whole = dir_ / "receipt.pdf";
  desktop_->choice = {whole};
  // A save dialog answers the chosen path and records it as picked, though the file does not exist
  // yet.
  EXPECT_EQ(call("plugin:dialog|save", ordered_json::object()).value, whole.string());
  EXPECT_TRUE(write_file(whole, {'%', 'P', 'D', 'F'}).ok);
  EXPECT_EQ(fs::file_size(whole), 4u);

  const fs::path streamed = dir_ / "report.csv";
  desktop_->choice = {streamed};
  call("plugin:dialog|save", ordered_json::object());
  // open answers a resource id, which write and close then take.
  auto rid = call("plugin:fs|open", {{"path", streamed.string()}, {"options", {{"write", true}, {"create", true}}}});
  ASSERT_TRUE(rid.ok) << rid.value;
  // Each write answers the number of bytes it wrote.
  EXPECT_EQ(call("plugin:fs|write", {{"rid", rid.value}, {"data", {'a', 'b'}}}).value, 2);
  EXPECT_EQ(call("plugin:fs|write", {{"rid", rid.value}, {"data", {'c'}}}).value, 1);
  EXPECT_TRUE(call("plugin:resources|close", {{"rid", rid.value}}).ok);
  EXPECT_FALSE(call("plugin:fs|write", {{"rid", rid.value}, {"data", {'d'}}}).ok);
  // The 3 bytes are "ab" then "c"; the 'd' sent after close never landed.
  EXPECT_EQ(fs::file_size(streamed), 3u);

  // The write is refused and creates no file at a path never picked.
  EXPECT_FALSE(write_file(dir_ / "elsewhere.pdf", {'x'}).ok);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.pdf"));
}

TEST_F(Plugins, CancelledDialogsAnswerNullAndManyPicksAList) {
  desktop_->choice = {};
  EXPECT_EQ(call("plugin:dialog|open", ordered_json::object()).value, nullptr);
  desktop_->choice = {dir_ / "a", dir_ / "b"};
  EXPECT_EQ(call("plugin:dialog|open", {{"options", {{"multiple", true}}}}).value,
            (ordered_json{(dir_ / "a").string(), (dir_ / "b").string()}));
}

TEST_F(Plugins, OpenerHandsOnlyScopedUrlsToTheSystem) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://wendrilo.com/help", true}, {"HTTP://example.com", true}, {"mailto:support@wendrilo.com", true},
      {"tel:+966500000000", true},         {"ftp://example.com/", false}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},      {"httpx://a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", c.url}}).ok, c.ok) << c.url;
  }
  // Four cases are in scope, and only those reached the system.
  EXPECT_EQ(desktop_->opened.size(), 4u);
}

}  // namespace
}  // namespace wendrilo::shell
