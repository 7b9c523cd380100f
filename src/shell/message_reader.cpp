#include "shell/message_reader.h"

namespace wendrilo::shell {

namespace {

using common::ordered_json;

// Builds the message's value as parse_json does, except that a call's "args"
// object is read into StatementArgs while it keeps the statement shape. Once
// it leaves the shape, what was read of it is handed to the value builder as
// the events it came from, and reading goes on there.
class MessageReader : public common::detail::ErrorCatcher<ordered_json> {
  using Base = common::detail::ErrorCatcher<ordered_json>;
  using string_t = ordered_json::string_t;

 public:
  explicit MessageReader(ReadMessage& read) : Base(read.value), read_(read) {}

  bool null() { return scalar(StatementArgs::Param(nullptr), [&] { return Base::null(); }); }
  bool boolean(bool value) { return scalar(StatementArgs::Param(value), [&] { return Base::boolean(value); }); }
  bool number_integer(std::int64_t value) {
    return scalar(StatementArgs::Param(value), [&] { return Base::number_integer(value); });
  }
  bool number_unsigned(std::uint64_t value) {
    return scalar(StatementArgs::Param(value), [&] { return Base::number_unsigned(value); });
  }
  bool number_float(double value, const string_t& text) {
    return scalar(StatementArgs::Param(value), [&] { return Base::number_float(value, text); });
  }
  bool string(string_t& value) {
    if (state_ == State::sql) {
      capture_.set_sql(value);
      has_sql_ = true;
      state_ = State::members;
      return true;
    }
    if (state_ == State::items) {
      capture_.add_text(value);
      return true;
    }
    if (!leave_shape()) return false;
    element();
    return Base::string(value);
  }
  bool binary(ordered_json::binary_t& value) {
    if (!leave_shape()) return false;
    element();
    return Base::binary(value);
  }

  bool start_object(std::size_t size) {
    if (pending_args_ && state_ == State::none) {
      // A call's arguments: read apart while they keep the shape.
      pending_args_ = false;
      capture_ = StatementArgs{};
      has_sql_ = has_params_ = false;
      first_key_ = true;
      state_ = State::members;
      ++depth_;
      return true;
    }
    if (!leave_shape()) return false;
    element();
    ++depth_;
    return Base::start_object(size);
  }
  bool start_array(std::size_t size) {
    if (state_ == State::params) {
      state_ = State::items;
      ++depth_;
      return true;
    }
    if (!leave_shape()) return false;
    element();
    if (depth_ == 0) batch_ = true;
    ++depth_;
    return Base::start_array(size);
  }
  bool end_array() {
    --depth_;
    if (state_ == State::items) {
      has_params_ = true;
      state_ = State::members;
      return true;
    }
    return Base::end_array();
  }
  bool end_object() {
    --depth_;
    if (state_ == State::members && has_sql_ && has_params_) {
      state_ = State::none;
      keep_statement();
      return true;
    }
    if (!leave_shape()) return false;
    return Base::end_object();
  }
  bool key(string_t& name) {
    if (state_ == State::members) {
      const bool sql = name == "sql";
      if ((sql && !has_sql_) || (name == "params" && !has_params_)) {
        if (std::exchange(first_key_, false)) capture_.sql_first = sql;
        state_ = sql ? State::sql : State::params;
        return true;
      }
    }
    if (!leave_shape()) return false;
    if (depth_ == call_depth() && name == "args") {
      // Held back until its value shows whether it is read apart.
      pending_args_ = true;
      return true;
    }
    return Base::key(name);
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
    return Base::parse_error(position, token, ex);
  }

 private:
  // Where the reader stands in a call's arguments read apart: between
  // members, after the key "sql" or "params", or among the parameters.
  enum class State { none, members, sql, params, items };

  std::size_t call_depth() const { return batch_ ? 2 : 1; }
  // The position of the call being read.
  std::size_t call_index() const { return batch_ ? call_ - 1 : 0; }

  // A value begins: in a batch, one directly in the array is the next call.
  void element() {
    if (batch_ && depth_ == 1) ++call_;
  }

  template <class ToValue>
  bool scalar(StatementArgs::Param param, ToValue to_value) {
    if (state_ == State::items) {
      capture_.params.push_back(std::move(param));
      return true;
    }
    if (!leave_shape()) return false;
    element();
    return to_value();
  }

  // The arguments turned out not to have the shape: what was read of them,
  // and a held-back "args" key, go to the value builder.
  bool leave_shape() {
    if (pending_args_) {
      pending_args_ = false;
      string_t name = "args";
      drop_statement();
      return Base::key(name);
    }
    if (state_ == State::none) return true;
    const State at = std::exchange(state_, State::none);
    drop_statement();
    string_t name = "args";
    bool ok = Base::key(name) && Base::start_object(std::size_t(-1));
    const auto give_sql = [&] {
      string_t key = "sql";
      string_t sql(capture_.sql());
      return Base::key(key) && Base::string(sql);
    };
    const auto open_params = [&] {
      string_t key = "params";
      if (!Base::key(key) || !Base::start_array(std::size_t(-1))) return false;
      for (auto& param : capture_.params) {
        if (!std::visit([&](auto& value) { return give(value); }, param)) return false;
      }
      return true;
    };
    if (capture_.sql_first) {
      if (has_sql_) ok = ok && give_sql();
      if (has_params_) ok = ok && open_params() && Base::end_array();
    } else {
      if (has_params_) ok = ok && open_params() && Base::end_array();
      if (has_sql_) ok = ok && give_sql();
    }
    switch (at) {
      case State::sql: {
        string_t key = "sql";
        return ok && Base::key(key);
      }
      case State::params: {
        string_t key = "params";
        return ok && Base::key(key);
      }
      case State::items:
        return ok && open_params();
      default:
        return ok;
    }
  }

  bool give(std::nullptr_t) { return Base::null(); }
  bool give(bool value) { return Base::boolean(value); }
  bool give(std::int64_t value) { return Base::number_integer(value); }
  bool give(std::uint64_t value) { return Base::number_unsigned(value); }
  bool give(double value) { return Base::number_float(value, string_t()); }
  bool give(StatementArgs::Text text) {
    string_t value(capture_.text(text));
    return Base::string(value);
  }

  // The call's arguments are those of its last "args" member.
  void keep_statement() {
    drop_statement();
    read_.statements.emplace_back(call_index(), std::move(capture_));
  }
  void drop_statement() {
    if (!read_.statements.empty() && read_.statements.back().first == call_index()) read_.statements.pop_back();
  }

  ReadMessage& read_;
  StatementArgs capture_;
  State state_ = State::none;
  bool has_sql_ = false;
  bool has_params_ = false;
  bool first_key_ = true;
  bool pending_args_ = false;
  bool batch_ = false;
  std::size_t depth_ = 0;
  // The values begun directly in a batch so far.
  std::size_t call_ = 0;
};

}  // namespace

std::expected<ReadMessage, std::string> read_bridge_message(std::string_view text) {
  ReadMessage read;
  MessageReader reader(read);
  const auto mended = common::mend_lone_surrogates(text);
  if (mended) text = *mended;
  if (!ordered_json::sax_parse(text, &reader, ordered_json::input_format_t::json, true, false) ||
      !reader.message.empty()) {
    return std::unexpected(reader.message.empty() ? std::string("invalid JSON") : reader.message);
  }
  return read;
}

}  // namespace wendrilo::shell
