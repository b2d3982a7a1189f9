// The window's title bar: its search input and its buttons' styles, badges and red dots.
// The page's parameters: a button as {"index", "text"} or as an index followed by the value.
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/ZPPluginParamHelper.h"

namespace {
using P = ZPPluginParamHelper;

// Parameter i of the page's slot 1, or null.
const nlohmann::json& param(const nlohmann::json& args, size_t index) { return P::at(P::at(args, 1), index); }

// The button's index and its value: P0 {"index", key...} or P0 index, P1 value.
struct ButtonParam {
  int64_t index = -1;
  nlohmann::json value;
};
ButtonParam buttonParam(const nlohmann::json& args, const char* key) {
  const auto& first = param(args, 0);
  if (first.is_object()) return {P::getIntValueInDict(first, "index", -1), key ? P::member(first, key) : first};
  return {P::getIntValue(first, -1), param(args, 1)};
}
}  // namespace

void QLRCoreAppFrame::setTitleNViewSearchInputFocus(const nlohmann::json& args) {
  titleNView_["searchInput"]["focus"] = P::getBoolValue(param(args, 0), false);
}

void QLRCoreAppFrame::setTitleNViewSearchInputText(const nlohmann::json& args) {
  const auto& text = param(args, 0);
  if (text.is_string()) titleNView_["searchInput"]["text"] = text;
}

std::string QLRCoreAppFrame::getTitleNViewSearchInputText(const nlohmann::json&) {
  return titleNView_["searchInput"]["text"].get<std::string>();
}

void QLRCoreAppFrame::setTitleNViewButtonStyle(const nlohmann::json& args) {
  auto button = buttonParam(args, nullptr);
  if (button.index < 0 || !button.value.is_object()) return;
  nlohmann::json style = button.value;
  style.erase("index");
  titleNView_["buttons"][std::to_string(button.index)]["style"] = std::move(style);
}

void QLRCoreAppFrame::setTitleNViewButtonBadge(const nlohmann::json& args) {
  auto button = buttonParam(args, "text");
  if (button.index < 0) return;
  titleNView_["buttons"][std::to_string(button.index)]["badge"] = P::getStringValue(button.value, "");
}

void QLRCoreAppFrame::removeTitleNViewButtonBadge(const nlohmann::json& args) {
  auto button = buttonParam(args, nullptr);
  auto& buttons = titleNView_["buttons"];
  const std::string key = std::to_string(button.index);
  if (buttons.contains(key)) buttons[key].erase("badge");
}

void QLRCoreAppFrame::showTitleNViewButtonRedDot(const nlohmann::json& args) {
  auto button = buttonParam(args, nullptr);
  if (button.index >= 0) titleNView_["buttons"][std::to_string(button.index)]["redDot"] = true;
}

void QLRCoreAppFrame::hideTitleNViewButtonRedDot(const nlohmann::json& args) {
  auto button = buttonParam(args, nullptr);
  auto& buttons = titleNView_["buttons"];
  const std::string key = std::to_string(button.index);
  if (buttons.contains(key)) buttons[key]["redDot"] = false;
}
