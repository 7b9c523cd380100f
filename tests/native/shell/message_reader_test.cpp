#include "shell/message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "shell/bridge.h"

namespace wendrilo::shell {
namespace {

using common::ordered_json;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// How a call's arguments came out of the message: read apart, or as a value.
enum class Form { statement, value, bytes };

Form form_of(const Body& body) {
  if (std::holds_alternative<StatementArgs>(body)) return Form::statement;
  if (std::holds_alternative<ordered_json>(body)) return Form::value;
  return Form::bytes;
}

// Reading arguments apart must change nothing the page could see: each call
// reads as the whole message's value says, arguments and all, and a message
// that does not read fails with the same reason.
void expect_as_value_reads(const std::string& message, const std::vector<Form>& forms) {
  SCOPED_TRACE(message.substr(0, 120));
  auto calls = parse_bridge_message(message);
  auto value = common::parse_json<ordered_json>(message);
  if (!value) {
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) {
      ASSERT_FALSE(call.has_value());
      EXPECT_EQ(call.error().reason, value.error());
    }
    EXPECT_TRUE(forms.empty());
    return;
  }
  std::vector<ordered_json> elements;
  if (value->is_array()) {
    for (auto& element : *value) elements.push_back(element);
  } else {
    elements.push_back(*value);
  }
  ASSERT_EQ(calls.size(), elements.size());
  ASSERT_EQ(forms.size(), elements.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_TRUE(calls[i].has_value()) << i;
    EXPECT_EQ(calls[i]->id, elements[i]["id"].get<std::uint64_t>());
    EXPECT_EQ(calls[i]->command, elements[i]["cmd"].get<std::string>());
    EXPECT_EQ(form_of(calls[i]->body), forms[i]) << i;
    if (forms[i] == Form::bytes) continue;
    const ordered_json args = elements[i].contains("args") ? elements[i]["args"] : ordered_json::object();
    auto* read = json_args(calls[i]->body);
    ASSERT_NE(read, nullptr);
    // Compared as text too: member order and number kinds (-0, 1.0, 2^64-1) show there.
    EXPECT_EQ(*read, args) << i;
    EXPECT_EQ(common::dump_json(*read), common::dump_json(args)) << i;
  }
}

TEST(MessageReader, StatementArgumentsReadApartAsTheirValueReads) {
  using enum Form;
  const struct {
    std::string message;
    std::vector<Form> forms;
  } cases[] = {
      {R"m({"id":1,"cmd":"wendrilo_db_run","headers":{},"args":{"sql":"INSERT INTO t VALUES (?, ?)","params":["a",2]}})m",
       {statement}},
      // Members in either order; cmd and id after the arguments.
      {R"({"args":{"params":[null,true,false,-7,0,18446744073709551615,1.5,-0.0,1E+2,"\u00e9\"\\\n"],"sql":"S"},"cmd":"c","id":2})",
       {statement}},
      {R"({"id":3,"cmd":"c","args":{"sql":"","params":[]}})", {statement}},
      // Texts of any length side by side, and texts of two calls, each read back as its own.
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":["ab","","a text longer than any inline buffer","\u00e9",1,"z"]}})",
       {statement}},
      {R"([{"id":1,"cmd":"a","args":{"sql":"x","params":["p","q"]}},{"id":2,"cmd":"b","args":{"sql":"y","params":["r"]}}])",
       {statement, statement}},
      // A batch: each call on its own; a call without arguments, or with bytes, beside.
      {R"([{"id":1,"cmd":"a","args":{"sql":"x","params":[1]}},{"id":2,"cmd":"b"},)"
       R"({"id":3,"cmd":"c","args":{"sql":"y","params":["z"]}},{"id":4,"cmd":"d","bytes":[1,2]}])",
       {statement, value, statement, bytes}},
      // A lone surrogate reads as U+FFFD, apart and in the value alike.
      {R"({"id":1,"cmd":"c","args":{"sql":"\ud800","params":["\udc00x"]}})", {statement}},
      // The last "args" counts, in whichever form each came.
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[]},"args":{"filename":"f"}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"filename":"f"},"args":{"sql":"x","params":[]}})", {statement}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[]},"args":{"sql":"y","params":[2]}})", {statement}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[]},"args":7})", {value}},
      // Bytes win over arguments.
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[]},"bytes":[3]})", {bytes}},
      // Off the shape, anywhere along it: the value as it reads.
      {R"({"id":1,"cmd":"c","args":{"sql":"x"}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"params":[1]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[1],"more":2}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":["ab","","c"],"more":2}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"params":["ab","c"],"sql":"x","params":["d"]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"more":2,"sql":"x","params":[1]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[1],"sql":"y"}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"params":[1],"sql":"x","params":[2,3]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":1,"params":[]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":null,"params":[]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":["x"],"params":[]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":{"a":1},"params":[]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":"p"}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":{"a":[1]}}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"params":[1,[0,255],2],"sql":"x"}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":["a",{"b":[]},3]}})", {value}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[[]]}})", {value}},
      {R"({"id":1,"cmd":"c","args":[{"sql":"x","params":[]}]})", {value}},
      {R"({"id":1,"cmd":"c","args":"x"})", {value}},
      // Only a call's own arguments are read apart.
      {R"({"id":1,"cmd":"c","args":{"args":{"sql":"x","params":[]}}})", {value}},
      {R"({"id":1,"cmd":"c","headers":{"args":{"sql":"x","params":[]}}})", {value}},
      // Messages that do not read: the same reason, whatever was read apart before.
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[1,2)", {}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[01]}})", {}},
      {"{\"id\":1,\"cmd\":\"c\",\"args\":{\"sql\":\"\xff\",\"params\":[]}}", {}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[)" + nested(70) + "]}}", {}},
      {R"({"id":1,"cmd":"c","args":{"sql":"x","params":[1]} trailing)", {}},
      {R"([{"id":1,"cmd":"c","args":{"sql":"x","params":[]}},{"id":2,"cmd":"c","args":{"sql":"x","params":)" +
           nested(64) + "}}]",
       {}},
  };
  for (const auto& c : cases) expect_as_value_reads(c.message, c.forms);
}

// The depth limit counts the levels read apart like any others: 64 levels
// read, 65 refused, in arguments that leave the shape at the deepest point.
TEST(MessageReader, TheDepthLimitHoldsThroughArgumentsReadApart) {
  // Levels: the call, its arguments, the parameters, then the nested arrays.
  const auto message = [](std::size_t arrays) {
    return R"({"id":1,"cmd":"c","args":{"sql":"x","params":[1,)" + nested(arrays) + "]}}";
  };
  EXPECT_TRUE(read_bridge_message(message(61)).has_value());
  auto refused = read_bridge_message(message(62));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "invalid JSON: nested deeper than 64 levels");
}

TEST(MessageReader, StatementArgumentsKeepTheirScalarsKinds) {
  auto read = read_bridge_message(
      R"([{"id":1,"cmd":"c"},{"id":2,"cmd":"c","args":{"params":[null,true,-1,18446744073709551615,2.5,"t"],"sql":"S"}}])");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->statements.size(), 1u);
  EXPECT_EQ(read->statements[0].first, 1u);
  const StatementArgs& args = read->statements[0].second;
  EXPECT_EQ(args.sql(), "S");
  EXPECT_FALSE(args.sql_first);
  using Scalar = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string>;
  std::vector<Scalar> params;
  for (const auto& param : args.params) {
    std::visit(
        [&]<class T>(const T& value) {
          if constexpr (std::is_same_v<T, StatementArgs::Text>) {
            params.emplace_back(std::string(args.text(value)));
          } else {
            params.emplace_back(value);
          }
        },
        param);
  }
  const std::vector<Scalar> expected{Scalar(nullptr), Scalar(true), Scalar(std::int64_t{-1}),
                                     Scalar(std::uint64_t{18446744073709551615u}), Scalar(2.5), Scalar(std::string("t"))};
  EXPECT_EQ(params, expected);
  // The message's value keeps the call, less the arguments read apart.
  EXPECT_EQ(read->value[1], (ordered_json{{"id", 2}, {"cmd", "c"}}));
}

}  // namespace
}  // namespace wendrilo::shell
