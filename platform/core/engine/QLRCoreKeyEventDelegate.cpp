/*
 * Passes key and page-load events to a list of weakly held handlers. Adding and both kinds of
 * event go through live(), which prunes expired entries and returns owning pointers, so the loops
 * run over a snapshot whose handlers stay alive until the loop ends.
 */
#include "platform/core/engine/QLRCoreKeyEventDelegate.h"

#include <algorithm>

#include <nlohmann/json.hpp>

std::vector<std::shared_ptr<QLRCoreKeyEventHandler>> QLRCoreKeyEventDelegate::live() {
  std::erase_if(delegates_, [](const auto& weak) { return weak.expired(); });
  std::vector<std::shared_ptr<QLRCoreKeyEventHandler>> out;
  for (const auto& weak : delegates_)
    if (auto handler = weak.lock()) out.push_back(std::move(handler));
  return out;
}

void QLRCoreKeyEventDelegate::addDelegate(const std::shared_ptr<QLRCoreKeyEventHandler>& delegate) {
  if (!delegate) return;
  for (const auto& handler : live())
    if (handler == delegate) return;
  // Still at the end of the list: a repeated add returns above and leaves the handler's place in
  // the asking order as it was.
  delegates_.push_back(delegate);
}

void QLRCoreKeyEventDelegate::removeDelegate(const QLRCoreKeyEventHandler* delegate) {
  std::erase_if(delegates_, [delegate](const auto& weak) {
    auto handler = weak.lock();
    return !handler || handler.get() == delegate;
  });
}

bool QLRCoreKeyEventDelegate::handleKeyEvent(int64_t keyType, const nlohmann::json& args) {
  // A copy, as a handler may add or remove handlers while it runs.
  for (const auto& handler : live())
    if (handler->handleKeyEvent(keyType, args)) return true;
  return false;
}

void QLRCoreKeyEventDelegate::handleWebviewLoaded() {
  for (const auto& handler : live()) handler->handleWebviewLoaded();
}

// Being const, this cannot prune as live() does, so it skips expired entries that are still
// stored.
size_t QLRCoreKeyEventDelegate::count() const {
  return static_cast<size_t>(
      std::count_if(delegates_.begin(), delegates_.end(), [](const auto& weak) { return !weak.expired(); }));
}
