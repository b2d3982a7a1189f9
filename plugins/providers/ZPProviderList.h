#pragma once
// What the login, payment and share managers do alike with their provider lists: find the
// first provider whose id equals a page's id ignoring case, and let the providers go of a
// closing frame. Main thread.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSStringCase.h"

class QLRCoreAppFrame;

// The first of `providers` whose `idOf(provider)` equals `id` ignoring case; null when `id`
// is no text or none matches.
template <class T, class IdOf>
std::shared_ptr<T> firstWithIdIgnoringCase(const std::vector<std::shared_ptr<T>>& providers, const nlohmann::json& id,
                                           IdOf idOf) {
  if (!id.is_string()) return nullptr;
  const std::string wanted = lowercaseString(id.get<std::string>());
  for (const auto& provider : providers)
    if (lowercaseString(idOf(*provider)) == wanted) return provider;
  return nullptr;
}

// The manager's own frame closing: each provider on that frame loses it, then the manager.
// Another frame changes nothing.
template <class Manager, class T>
void letGoOfFrame(Manager& manager, const std::vector<std::shared_ptr<T>>& providers,
                  const std::shared_ptr<QLRCoreAppFrame>& frame) {
  if (!frame || frame != manager.JSFrameContext()) return;
  for (const auto& provider : providers)
    if (provider->JSFrameContext() == frame) provider->setJSFrameContext(nullptr);
  manager.setJSFrameContext(nullptr);
}
