/*
 * Answers the "sharePanel" host line: serve checks its shape, then calls the matching method of
 * the shared VNQAppShareView. The object must have exactly one member, whose key picks the kind of
 * panel and whose value holds the texts. Any other shape gets the usage text back; an accepted
 * line gets an empty answer.
 */
#include "plugins/providers/VNQAppShareHostControl.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/HostLineRegistry.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "plugins/providers/VNQAppShareView.h"

namespace {
constexpr const char* kUsage =
    "\"sharePanel\" takes an object of \"page\" ({\"title\", \"content\", \"href\"}), \"app\" ({\"appName\", \"appId\", "
    "\"iconPath\", \"href\", \"content\"}) or \"system\" (as \"app\"); every value is text and may be left out";

// Keeps a missing key apart from an empty text: the panel keeps its earlier value for the first
// and stores the second.
VNQText text(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// An empty object passes. One number or null fails the whole object, even under a key that serve
// does not read.
bool allTexts(const nlohmann::json& object) {
  if (!object.is_object()) return false;
  for (const auto& [key, value] : object.items())
    if (!value.is_string()) return false;
  return true;
}
}  // namespace

HostLineAnswer VNQAppShareHostControl::serve(const nlohmann::json& line) {
  // The line is const, so operator[] cannot add the key; "sharePanel" must be present.
  const auto& p = line["sharePanel"];
  // A line with both "page" and "app" has two members and is refused.
  if (!p.is_object() || p.size() != 1) return {kUsage, std::nullopt};
  const std::string kind = p.begin().key();
  const auto& texts = p.begin().value();
  if (!allTexts(texts)) return {kUsage, std::nullopt};
  // Each step may be missing, which leaves view null; the panel still takes the texts.
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  auto view = root ? root->view() : nullptr;
  auto panel = VNQAppShareView::Instance();
  if (kind == "page") {
    panel->showSharePanelTitle(view, text(texts, "title"), text(texts, "content"), text(texts, "href"));
  } else if (kind == "app") {
    panel->showSharePanel(view, text(texts, "appName"), text(texts, "appId"), text(texts, "iconPath"), text(texts, "href"),
                          text(texts, "content"));
  } else if (kind == "system") {
    panel->showSystemShare(view, text(texts, "appName"), text(texts, "appId"), text(texts, "iconPath"), text(texts, "href"),
                           text(texts, "content"));
  } else {
    return {kUsage, std::nullopt};
  }
  return {};
}

void registerProviderHostLines(HostLineRegistry& lines) { lines.add("sharePanel", VNQAppShareHostControl::serve); }
