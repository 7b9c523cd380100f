#include "replica/gate.h"

#include <algorithm>
#include <array>
#include <string>

namespace wendrilo::replica {

namespace {

std::expected<void, ReplicaError> admitted_unless(std::optional<std::string> refusal) {
  if (refusal) return std::unexpected(errors::DatabaseError{std::move(*refusal)});
  return {};
}

// The texts this thread saw a door admit lately. The page sends the same few
// statements again and again, and the verdict on a text never changes, so a
// text seen admitted by one of the program's doors is let through on sight.
// Only short texts are kept, a few per thread; refusals are never kept.
class AdmittedTexts {
 public:
  // The doors, by the list each checks against.
  enum class Door { exec, run, select };

  bool contains(Door door, std::string_view sql) const {
    return std::ranges::any_of(entries_, [&](const Entry& entry) { return entry.door == door && entry.sql == sql; });
  }

  void add(Door door, std::string_view sql) {
    if (sql.size() > kLongest) return;
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry.door = door;
    entry.sql.assign(sql);
  }

 private:
  static constexpr std::size_t kLongest = 1024;
  struct Entry {
    std::optional<Door> door;
    std::string sql;
  };
  std::array<Entry, 16> entries_;
  std::size_t next_ = 0;
};

thread_local AdmittedTexts admitted_texts;

// The door whose own list this is; none for any other list.
std::optional<AdmittedTexts::Door> program_door(std::span<const StatementShape> allowlist) {
  if (allowlist.data() == EXEC_SHAPES.data() && allowlist.size() == EXEC_SHAPES.size()) {
    return AdmittedTexts::Door::exec;
  }
  if (allowlist.data() == RUN_SHAPES.data() && allowlist.size() == RUN_SHAPES.size()) {
    return AdmittedTexts::Door::run;
  }
  return std::nullopt;
}

template <class Check>
std::expected<void, ReplicaError> remembered(std::optional<AdmittedTexts::Door> door, std::string_view sql,
                                             Check check) {
  if (!door) return admitted_unless(check());
  if (admitted_texts.contains(*door, sql)) return {};
  auto refusal = check();
  if (!refusal) admitted_texts.add(*door, sql);
  return admitted_unless(std::move(refusal));
}

}  // namespace

std::expected<void, ReplicaError> admit_statement(std::string_view door, std::span<const StatementShape> allowlist,
                                                  std::string_view sql) {
  return remembered(program_door(allowlist), sql, [&] { return shape_refusal(door, allowlist, sql); });
}

std::expected<void, ReplicaError> admit_read(std::string_view sql) {
  return remembered(AdmittedTexts::Door::select, sql, [&] { return read_refusal(sql); });
}

}  // namespace wendrilo::replica
