/*
 * Stores URL redirect rules per web view and finds the one that applies to a request. addRule
 * checks and copies page-given JSON into the list of a web view's key, and redirectForRequest
 * walks that list in order with matchesURL. The lists shrink only by whole keys, through
 * removeRulesWithWebviewKey, which the close notification observed by the constructor also calls.
 */
#include "platform/core/engine/QLRCoreOverrideResourceRuleManager.h"

#include <regex>

#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {
// Page-given expressions run against URLs: bounded, as the matcher recurses per character.
constexpr size_t kMaxPattern = 1024;
constexpr size_t kMaxURL = 4096;
}  // namespace

QLRCoreOverrideResourceRuleManager::QLRCoreOverrideResourceRuleManager(std::weak_ptr<QLRCoreApp> app)
    : app_(std::move(app)) {
  NSNotificationCenter::defaultCenter().addObserver(this, QLRCoreAppFrameDidCloseNotificationKey,
                                                    [this](const NSNotification& n) {
                                                      auto frame = std::dynamic_pointer_cast<QLRCoreAppFrame>(n.object);
                                                      // Frames of other apps post the same notification,
                                                      // so the app is compared before rules are erased by
                                                      // frame id.
                                                      if (frame && frame->app() == app_.lock())
                                                        removeRulesWithWebviewKey(frame->frameID());
                                                    });
}

QLRCoreOverrideResourceRuleManager::~QLRCoreOverrideResourceRuleManager() {
  // The observer block captures this, so it must be unregistered before the object goes.
  NSNotificationCenter::defaultCenter().removeObserver(this);
}

bool QLRCoreOverrideResourceRuleManager::matchesURL(const std::string& pattern, const std::string& url) {
  if (pattern.empty() || pattern.size() > kMaxPattern || url.size() > kMaxURL) return false;
  try {
    return std::regex_match(url, std::regex(pattern, std::regex::ECMAScript));
  } catch (const std::exception&) {  // an invalid expression, or one too complex to run
    return false;
  }
}

size_t QLRCoreOverrideResourceRuleManager::addRule(const nlohmann::json& rules, const std::string& withWebviewKey) {
  using P = ZPPluginParamHelper;
  const nlohmann::json list = rules.is_array() ? rules : nlohmann::json::array({rules});
  size_t added = 0;
  for (const auto& rule : list) {
    const auto& match = P::member(rule, "match");
    const auto& redirect = P::member(rule, "redirect");
    // A bad rule is skipped alone and the rest of the array is still added. The expression is not
    // compiled here, so an invalid one counts as added and later matches nothing.
    if (!match.is_string() || !redirect.is_string() || match.get<std::string>().empty()) continue;
    Rule kept{match.get<std::string>(), {redirect.get<std::string>(), std::nullopt, std::nullopt}};
    if (P::member(rule, "mime").is_string()) kept.redirect.mime = P::member(rule, "mime").get<std::string>();
    if (P::member(rule, "encoding").is_string())
      kept.redirect.encoding = P::member(rule, "encoding").get<std::string>();
    if (P::member(rule, "header").is_object()) kept.redirect.header = P::member(rule, "header");
    rules_[withWebviewKey].push_back(std::move(kept));
    ++added;
  }
  return added;
}

void QLRCoreOverrideResourceRuleManager::removeRulesWithWebviewKey(const std::string& webviewKey) {
  rules_.erase(webviewKey);
}

std::optional<QLRCoreOverrideResourceRuleManager::Redirect> QLRCoreOverrideResourceRuleManager::redirectForRequest(
    const std::string& url, const std::string& webviewKey) const {
  auto it = rules_.find(webviewKey);
  if (it == rules_.end()) return std::nullopt;
  // Order decides between overlapping rules: the earliest added match wins, even if a later one is
  // more specific.
  for (const auto& rule : it->second)
    if (matchesURL(rule.match, url)) return rule.redirect;
  return std::nullopt;
}
