#pragma once
// One sticker on the picture: an image (still or animated), a text or a video asset, tested
// in that order. It renders itself for display (a text once, into a cached image with its
// background or a shadow), gives its picture at a time, makes the view that shows it, and
// archives itself with secure coding ("main", "image", "text", "assetURL",
// "textCacheDisplayImage"). Main thread, like the sticker layer that owns it.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/NSObject.h"
#include "platform/ui/UIGeometry.h"

class AVAsset;
class AVAssetImageGenerator;
class HXText;
class UIImage;
class UIView;

class HXStickerItem : public NSObject {
 public:
  static constexpr const char* kClassName = "HXStickerItem";
  static bool supportsSecureCoding() { return true; }

  // init: insets of 8 on every side.
  HXStickerItem() : textInsets_{8, 8, 8, 8} {}
  static std::shared_ptr<HXStickerItem> initMain();
  static std::shared_ptr<HXStickerItem> mainWithImage(std::shared_ptr<UIImage> image);
  static std::shared_ptr<HXStickerItem> mainWithVideo(std::shared_ptr<AVAsset> asset);

  bool isMain() const { return main_; }
  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
  const std::shared_ptr<HXText>& text() const { return text_; }
  // Drops the cached rendering.
  void setText(std::shared_ptr<HXText> text);
  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // Drops the frame generator.
  void setAsset(std::shared_ptr<AVAsset> asset);
  const std::shared_ptr<UIImage>& textCacheDisplayImage() const { return textCacheDisplayImage_; }
  void setTextCacheDisplayImage(std::shared_ptr<UIImage> image) { textCacheDisplayImage_ = std::move(image); }
  const std::shared_ptr<AVAssetImageGenerator>& generator() const { return generator_; }
  void setGenerator(std::shared_ptr<AVAssetImageGenerator> generator) { generator_ = std::move(generator); }
  UIEdgeInsets textInsets() const { return textInsets_; }
  void setTextInsets(UIEdgeInsets insets) { textInsets_ = insets; }

  // The image, or the text rendered (and cached); null for an empty text or no content.
  std::shared_ptr<UIImage> displayImage();
  // The frame shown `seconds` in: an animated image's frame, the video's picture, else the
  // display image.
  std::shared_ptr<UIImage> displayImageAtTime(double seconds);
  // The view showing the sticker; null (logged) without content.
  std::shared_ptr<UIView> displayView();

  nlohmann::json encodeWithCoder() const;
  // A decoded item starts from the plain initialiser: zero insets and no generator. Null for
  // a form that is no sticker item.
  static std::shared_ptr<HXStickerItem> initWithCoder(const nlohmann::json& coded);

 private:
  std::shared_ptr<UIImage> renderText();

  bool main_ = false;
  std::shared_ptr<UIImage> image_;
  std::shared_ptr<HXText> text_;
  std::shared_ptr<AVAsset> asset_;
  std::shared_ptr<UIImage> textCacheDisplayImage_;
  std::shared_ptr<AVAssetImageGenerator> generator_;
  UIEdgeInsets textInsets_;
};

// The archive form of a picture, {"$class": "UIImage", "scale", "data": PNG} with the frames
// and duration of an animated one, and back (null for anything else).
nlohmann::json HXStickerEncodeImage(const UIImage& image);
std::shared_ptr<UIImage> HXStickerDecodeImage(const nlohmann::json& coded);
