/*
 * Turns a page's dictionary into a ZPShareMessage in one pass, field by field. Only a value that
 * is no dictionary fails the whole parse. A missing or mistyped member just leaves its field at
 * none or at its default, so users of the message must test each optional. The two fields for
 * sending stay unset here.
 */
#include "plugins/providers/ZPShareMessage.h"

#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/NSStringCase.h"

namespace {
using P = ZPPluginParamHelper;
using nlohmann::json;

// An empty array counts as no list, so a list that is set has a first element. The types of the
// elements are not checked.
std::optional<std::vector<json>> nonEmptyList(const json& value) {
  if (!value.is_array() || value.empty()) return std::nullopt;
  return value.get<std::vector<json>>();
}

// A coordinate as text: texts as they are, numbers written out.
std::optional<std::string> coordinateText(const json& value) {
  // "31.50" keeps its trailing zero, the integer 31 becomes "31" and 31.5 is written as JSON text,
  // "31.5". Null, booleans and containers give none.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

// Letter case is ignored and two spellings of the timeline name are accepted: "WXSceneTimeline"
// gives 0. Unknown or missing names mean a chat, 1.
int64_t sceneOf(const json& extra) {
  const std::string scene = lowercaseString(P::getStringValueInDict(extra, "scene", ""));
  if (scene == "wxscenefavorite") return 2;
  if (scene == "wxsencetimeline" || scene == "wxscenetimeline") return 0;
  return 1;
}

int64_t interfaceOf(const json& value) {
  const std::string text = lowercaseString(P::getStringValue(value, ""));
  if (text == "slient") return 1;
  if (text == "editable") return 2;
  return 0;
}
}  // namespace

std::optional<ZPShareMessage> ZPShareMessage::msgWithDict(const json& dict) {
  if (!dict.is_object()) return std::nullopt;
  ZPShareMessage m;
  m.content = P::stringValueOrNone(P::member(dict, kZPShareContentKey));
  m.title = P::stringValueOrNone(P::member(dict, g_qlr_string_title));
  m.href = P::stringValueOrNone(P::member(dict, kZPShareHrefKey));
  m.pictures = nonEmptyList(P::member(dict, "pictures"));
  m.thumbs = nonEmptyList(P::member(dict, "thumbs"));
  m.media = P::stringValueOrNone(P::member(dict, "media"));
  if (auto type = P::stringValueOrNone(P::member(dict, g_qlr_string_type))) m.msgType = *type;
  if (const auto& mini = P::member(dict, "miniProgram"); mini.is_object()) m.miniProgram = mini;
  if (const auto& geo = P::member(dict, "geo"); geo.is_object()) {
    // Each coordinate is read by itself, so one can be set while the other is none.
    m.latitude = coordinateText(P::member(geo, "latitude"));
    m.longitude = coordinateText(P::member(geo, "longitude"));
  }
  if (const auto& extra = P::member(dict, "extra"); extra.is_object()) m.scene = sceneOf(extra);
  m.interface = interfaceOf(P::member(dict, "interface"));
  return m;
}
