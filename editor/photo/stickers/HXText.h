#pragma once
// One text sticker's model: the styled text, the layout of its background and the rectangle
// the laid-out text occupies (the null rectangle until the text bar sets it). Archives with
// secure coding under "attributedText", "layoutData" and "usedRect". Main thread, like the
// editor's views; shared by the text bar and its sticker.
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "editor/photo/stickers/HXTextLayoutData.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/runtime/NSObject.h"

class HXText : public NSObject {
 public:
  static constexpr const char* kClassName = "HXText";
  static bool supportsSecureCoding() { return true; }

  const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<NSAttributedString> text) { attributedText_ = std::move(text); }
  const std::optional<HXTextLayoutData>& layoutData() const { return layoutData_; }
  void setLayoutData(std::optional<HXTextLayoutData> data) { layoutData_ = std::move(data); }
  CGRect usedRect() const { return usedRect_; }
  void setUsedRect(CGRect rect) { usedRect_ = rect; }

  // The archive form {"$class": "HXText", the three keys}; the rectangle as the coder's text.
  nlohmann::json encodeWithCoder() const;
  // Null for a form that is no text; absent keys leave their property empty.
  static std::shared_ptr<HXText> initWithCoder(const nlohmann::json& coded);

 private:
  std::optional<NSAttributedString> attributedText_;
  std::optional<HXTextLayoutData> layoutData_;
  CGRect usedRect_ = CGRectNull;
};
