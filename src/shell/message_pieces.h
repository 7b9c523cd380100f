#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace wendrilo::shell {

// The page sends a long message in pieces so that each crosses below the size
// WebKit carries in shared memory of its own (see kPieceBudget): the first
// piece starts with kFirstPiece, the last with kLastPiece, any between with
// kMorePieces; no message written as JSON starts with one of them. A first
// piece starts the message afresh, so nothing posted before it can get into
// it; a later piece with no first before it is stray. Pieces are joined up to
// a most; the text of a message past it is dropped, its last piece included.
inline constexpr char kFirstPiece = '<';
inline constexpr char kMorePieces = '+';
inline constexpr char kLastPiece = '>';
inline constexpr std::size_t kMostJoined = std::size_t{256} << 20;

class MessagePieces {
 public:
  enum class Outcome { held, whole, dropped, stray };

  explicit MessagePieces(std::size_t most = kMostJoined) : most_(most) {}

  // Takes what the page sent. When it is or completes a message, `use` is
  // given the whole message before this answers whole.
  template <class Use>
  Outcome add(std::string_view text, Use&& use) {
    const char mark = text.empty() ? '\0' : text.front();
    if (mark != kFirstPiece && mark != kMorePieces && mark != kLastPiece) {
      std::forward<Use>(use)(text);
      return Outcome::whole;
    }
    text.remove_prefix(1);
    if (mark == kFirstPiece) {
      clear();
      joining_ = true;
    } else if (!joining_) {
      return Outcome::stray;
    }
    if (!dropping_ && text.size() > most_ - joined_.size()) {
      dropping_ = true;
      release();
    }
    if (!dropping_) joined_ += text;
    if (mark != kLastPiece) return Outcome::held;
    const bool dropped = dropping_;
    std::string whole = std::exchange(joined_, {});
    clear();
    if (dropped) return Outcome::dropped;
    std::forward<Use>(use)(std::string_view(whole));
    return Outcome::whole;
  }

  // A new page: nothing of the last one's pieces is kept.
  void clear() {
    release();
    joining_ = dropping_ = false;
  }

 private:
  void release() { std::string().swap(joined_); }

  const std::size_t most_;
  std::string joined_;
  bool joining_ = false;
  bool dropping_ = false;
};

}  // namespace wendrilo::shell
