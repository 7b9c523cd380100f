// Runs the wendrilo-doors harness over request lines, as the front end's tests
// drive it, with its data under a directory of the test's.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"

namespace wendrilo::doors_test {

namespace fs = std::filesystem;
using common::ordered_json;

struct DoorsRun {
  // The harness's exit status (-1 when it did not exit).
  int status = -1;
  // Its answers, by id ("null" for an answer without one).
  std::map<std::string, ordered_json> answers;
};

// The harness's command line, with XDG_DATA_HOME and XDG_STATE_HOME below
// `home` and any further environment assignments before it ("A='x' "); its
// answers go to out.txt in `home`.
inline std::string doors_command(const fs::path& home, const std::string& environment) {
  return environment + "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_STATE_HOME='" + (home / "state").string() +
         "' '" WENDRILO_DOORS "' > '" + (home / "out.txt").string() + "'";
}

// The answers in out.txt so far, by id ("null" for an answer without one).
inline std::map<std::string, ordered_json> read_answers(const fs::path& home) {
  std::map<std::string, ordered_json> answers;
  std::ifstream out(home / "out.txt");
  for (std::string line; std::getline(out, line);) {
    auto answer = ordered_json::parse(line, nullptr, false);
    if (answer.is_discarded()) break;  // a line still being written
    answers[answer["id"].is_null() ? "null" : answer["id"].get<std::string>()] = answer;
  }
  return answers;
}

// Runs the harness once over the lines.
inline DoorsRun run_doors(const fs::path& home, const std::vector<std::string>& lines,
                          const std::string& environment = "") {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  std::ofstream(home / "in.txt", std::ios::binary) << all;
  const int raw = std::system((doors_command(home, environment) + " < '" + (home / "in.txt").string() + "'").c_str());
  return {raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_answers(home)};
}

// The harness kept running between requests, for a look at its files while
// it has them open. It ends when the object goes.
class LiveDoors {
 public:
  explicit LiveDoors(const fs::path& home) : home_(home), input_(::popen(doors_command(home, "").c_str(), "w")) {}
  ~LiveDoors() {
    if (input_ != nullptr) ::pclose(input_);
  }
  LiveDoors(const LiveDoors&) = delete;
  LiveDoors& operator=(const LiveDoors&) = delete;

  // Sends the request and answers its answer, or null when none came within a
  // minute.
  ordered_json call(const std::string& id, const std::string& line) {
    if (input_ == nullptr) return nullptr;
    std::fputs((line + "\n").c_str(), input_);
    std::fflush(input_);
    for (int tries = 0; tries < 6000; ++tries) {
      auto answers = read_answers(home_);
      if (auto found = answers.find(id); found != answers.end()) return found->second;
      ::usleep(10000);
    }
    return nullptr;
  }

 private:
  fs::path home_;
  FILE* input_;
};

// The program's data directory below `home`.
inline fs::path data_dir(const fs::path& home) { return home / "data" / "com.wendrilo.till"; }

inline std::string request(const std::string& id, const std::string& cmd, const ordered_json& args) {
  return common::dump_json(ordered_json{{"id", id}, {"cmd", cmd}, {"args", args}});
}

inline ordered_json statement(const std::string& sql, ordered_json params = ordered_json::array()) {
  return {{"sql", sql}, {"params", std::move(params)}};
}

// A scratch directory named for the running test, removed with it.
class ScratchHome {
 public:
  ScratchHome() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("wendrilo-doors-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchHome() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace wendrilo::doors_test
