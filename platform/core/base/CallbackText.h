#pragma once
// An answer's JSON text in three pieces: a head, a middle that lives in a shared block and a
// tail. A feature that sends a growing text again and again (the XHR's body messages) hands
// on the text it keeps instead of copying it into each answer; the block's bytes up to the
// middle's length never change. A plain value; any thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct CallbackText {
  CallbackText() = default;
  explicit CallbackText(std::string whole) : head(std::move(whole)) {}
  CallbackText(std::string head, std::shared_ptr<const char[]> block, size_t length, std::string tail)
      : head(std::move(head)), block(std::move(block)), blockLength(length), tail(std::move(tail)) {}

  std::string head;
  std::shared_ptr<const char[]> block;  // none: the text is the head and the tail
  size_t blockLength = 0;
  std::string tail;

  std::string_view middle() const { return {block.get(), block ? blockLength : 0}; }
  size_t size() const { return head.size() + middle().size() + tail.size(); }
  // Whether the whole text is the head (no middle, no tail).
  bool isWhole() const { return !block && tail.empty(); }
  void appendTo(std::string& out) const;
  std::string joined() const;
};
