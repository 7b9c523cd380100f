/*
 * Parses JSON through a SAX reader built on nlohmann's DOM builder. The reader refuses a key
 * repeated within one object and nesting deeper than common::kMaxJsonDepth, and records every
 * refusal in failed_.
 */
#include "lan/hub/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace wendrilo::lan::hub {

namespace {

using common::json;

class StrictReader : public nlohmann::detail::json_sax_dom_parser<json> {
  using Base = nlohmann::detail::json_sax_dom_parser<json>;

 public:
  explicit StrictReader(json& target) : Base(target, false) {}
  bool start_object(std::size_t size) {
    keys_.emplace_back();
    return deeper() && Base::start_object(size);
  }
  bool end_object() {
    keys_.pop_back();
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t size) { return deeper() && Base::start_array(size); }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  bool key(std::string& name) {
    if (!keys_.back().insert(name).second) return failed_ = true, false;
    return Base::key(name);
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return failed_ = true, false; }
  bool failed() const { return failed_; }

 private:
  bool deeper() {
    // Arrays and objects both count toward the depth; for example, with a limit of 2, "[[[]]]"
    // fails at the third opener.
    if (++depth_ <= common::kMaxJsonDepth) return true;
    failed_ = true;
    return false;
  }
  std::size_t depth_ = 0;
  // One key set is kept per open object, pushed in start_object and popped in end_object, so the
  // same key may appear in sibling or nested objects.
  std::vector<std::set<std::string, std::less<>>> keys_;
  bool failed_ = false;
};

}  // namespace

std::optional<json> parse_without_repeated_keys(std::string_view text) {
  json value;
  StrictReader reader(value);
  // Strict parsing rejects any text after the value; reader.failed() also catches refusals from
  // the key and depth checks.
  if (!json::sax_parse(text, &reader, json::input_format_t::json, true, false) || reader.failed()) return std::nullopt;
  return value;
}

}  // namespace wendrilo::lan::hub
