#pragma once
// The rules pages set for the resource requests of web views (overrideResourceRequest):
// each rule {"match": a regular expression the whole URL must match, "redirect": the URL
// served instead, "mime", "encoding", "header": an object}, kept per web view (its frame
// id) in the order added. A window's rules go when it closes. Owned by the app
// (QLRCoreApp::overrideResourceRuleManager); main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLRCoreApp;

class QLRCoreOverrideResourceRuleManager {
 public:
  explicit QLRCoreOverrideResourceRuleManager(std::weak_ptr<QLRCoreApp> app);
  ~QLRCoreOverrideResourceRuleManager();
  QLRCoreOverrideResourceRuleManager(const QLRCoreOverrideResourceRuleManager&) = delete;
  QLRCoreOverrideResourceRuleManager& operator=(const QLRCoreOverrideResourceRuleManager&) = delete;

  // `rules`: one rule or an array of them; rules without a usable "match" and "redirect"
  // are left out. Answers how many were added.
  size_t addRule(const nlohmann::json& rules, const std::string& withWebviewKey);
  void removeRulesWithWebviewKey(const std::string& webviewKey);

  struct Redirect {
    std::string url;
    std::optional<std::string> mime;
    std::optional<std::string> encoding;
    nlohmann::json header = nlohmann::json::object();
  };
  // The first rule of the web view that the URL matches.
  std::optional<Redirect> redirectForRequest(const std::string& url, const std::string& webviewKey) const;

  // Whether the whole URL matches a page's regular expression. Patterns and URLs beyond a
  // sane length, and invalid patterns, match nothing.
  static bool matchesURL(const std::string& pattern, const std::string& url);

 private:
  struct Rule {
    std::string match;
    Redirect redirect;
  };
  std::weak_ptr<QLRCoreApp> app_;
  std::map<std::string, std::vector<Rule>> rules_;
};
