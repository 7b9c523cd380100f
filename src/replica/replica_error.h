#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace wendrilo::replica {

// What opening, erasing or running statements on a shop database can fail
// with. The command layer turns each into the error the page sees.
namespace errors {
struct DatabaseNotOpen {};
struct DatabaseNameInvalid { std::string name; };
// `text` is SQLite's message, the gate's refusal or the file system's failure.
struct DatabaseError { std::string text; };
struct UnsupportedParameter { std::uint64_t index; std::string detail; };
}  // namespace errors

using ReplicaError = std::variant<errors::DatabaseNotOpen, errors::DatabaseNameInvalid, errors::DatabaseError,
                                  errors::UnsupportedParameter>;

}  // namespace wendrilo::replica
