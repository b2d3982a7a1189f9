/*
 * Converts a text sticker's model to JSON and back. Unset optional parts are left out when
 * writing, and reading tolerates their absence but rejects a wrong class name.
 */
#include "editor/photo/stickers/HXText.h"

#include <nlohmann/json.hpp>

nlohmann::json HXText::encodeWithCoder() const {
  nlohmann::json out = {{"$class", kClassName}, {"usedRect", HXStringFromCGRect(usedRect_)}};
  if (attributedText_) out["attributedText"] = attributedText_->encodeWithCoder();
  if (layoutData_) out["layoutData"] = layoutData_->encode();
  return out;
}

std::shared_ptr<HXText> HXText::initWithCoder(const nlohmann::json& coded) {
  // The object test must come first, since value() throws on other JSON types. A missing class
  // name reads as null and fails the comparison.
  if (!coded.is_object() || coded.value("$class", nlohmann::json()) != kClassName) return nullptr;
  auto text = std::make_shared<HXText>();
  if (auto a = coded.find("attributedText"); a != coded.end()) text->attributedText_ = NSAttributedString::initWithCoder(*a);
  if (auto d = coded.find("layoutData"); d != coded.end() && d->is_object()) text->layoutData_ = HXTextLayoutData::decode(*d);
  // A missing rectangle decodes as the zero rectangle, as the coder's reader answers.
  auto r = coded.find("usedRect");
  text->usedRect_ = r != coded.end() && r->is_string() ? HXCGRectFromString(r->get<std::string>()) : CGRectZero;
  return text;
}
