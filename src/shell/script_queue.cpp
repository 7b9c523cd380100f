#include "shell/script_queue.h"

namespace wendrilo::shell {

namespace {

// Room kept for the next scripts past a take; a rare larger answer gives its room back.
constexpr std::size_t kKeptRoom = std::size_t{1} << 20;

// For the texts and the lists of where scripts end alike.
template <class Container>
void keep_room(Container& items) {
  items.clear();
  if (items.capacity() > kKeptRoom / sizeof(items[0])) items = Container();
}

// What a text adds to a piece: its UTF-16 units, and whether any of them is
// not ASCII, which makes the whole piece two bytes a unit.
struct Units {
  std::size_t count = 0;
  bool wide = false;
};

Units units_of(std::string_view utf8) {
  Units units;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte but a continuation starts a character; one of four bytes is two units.
    units.count += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    units.wide |= byte >= 0x80;
  }
  return units;
}

std::size_t size_of(Units units) { return units.wide ? 2 * units.count : units.count; }

}  // namespace

std::size_t crossing_size(std::string_view utf8) { return size_of(units_of(utf8)); }

std::string_view ScriptQueue::take_text(std::uint64_t page) {
  // Left over only when a run threw.
  release_taken();
  {
    std::lock_guard lock(mutex_);
    taken_.swap(pending_);
    taken_runs_.swap(runs_);
    taken_ends_.swap(ends_);
  }
  if (taken_runs_.size() == 1 && taken_runs_.front().page == page) {
    picked_ends_.swap(taken_ends_);
    return taken_;
  }
  std::size_t from = 0;
  auto end = taken_ends_.begin();
  for (const Run& run : taken_runs_) {
    const bool ours = run.page == page;
    for (; end != taken_ends_.end() && *end <= run.end; ++end) {
      if (ours) picked_ends_.push_back(picked_.size() + (*end - from));
    }
    if (ours) picked_.append(taken_, from, run.end - from);
    from = run.end;
  }
  return picked_;
}

const std::vector<std::size_t>& ScriptQueue::piece_ends(std::string_view scripts) {
  piece_ends_.clear();
  // A text crosses in at most two bytes a byte: most takes are one short
  // answer, which need not be measured script by script.
  if (2 * scripts.size() <= piece_budget_) {
    if (!scripts.empty()) piece_ends_.push_back(scripts.size());
    return piece_ends_;
  }
  std::size_t from = 0;
  Units piece;
  for (const std::size_t end : picked_ends_) {
    const Units script = units_of(scripts.substr(from, end - from));
    const Units joined{piece.count + script.count, piece.wide || script.wide};
    if (piece.count > 0 && size_of(joined) > piece_budget_) {
      piece_ends_.push_back(from);
      piece = script;
    } else {
      piece = joined;
    }
    from = end;
  }
  if (piece.count > 0) piece_ends_.push_back(from);
  return piece_ends_;
}

void ScriptQueue::release_taken() {
  keep_room(taken_);
  keep_room(picked_);
  keep_room(taken_ends_);
  keep_room(picked_ends_);
  taken_runs_.clear();
}

}  // namespace wendrilo::shell
