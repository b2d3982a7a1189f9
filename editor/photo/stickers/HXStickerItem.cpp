/*
 * Turns a sticker's image, text or video into a still picture, a picture for a given time or a
 * view, and converts the sticker to and from JSON. An image takes precedence over the other
 * contents; a view then prefers the video to the text. The drawn text and the video's frame
 * generator are made on first need and kept, and the setters for text and asset drop them so that
 * nothing stale is shown.
 */
#include "editor/photo/stickers/HXStickerItem.h"

#include <cfloat>
#include <cmath>

#include <nlohmann/json.hpp>

#include "editor/photo/filters/HXMEGifView.h"
#include "editor/photo/stickers/HXMEVideoView.h"
#include "editor/photo/stickers/HXText.h"
#include "editor/photo/stickers/HXTextBackgroundDrawing.h"
#include "editor/photo/stickers/NSAttributedStringHXMECoreText.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGContext.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/media/AVURLAsset.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsImageContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<HXStickerItem> HXStickerItem::initMain() {
  auto item = std::make_shared<HXStickerItem>();
  item->main_ = true;
  return item;
}

std::shared_ptr<HXStickerItem> HXStickerItem::mainWithImage(std::shared_ptr<UIImage> image) {
  auto item = initMain();
  item->setImage(std::move(image));
  return item;
}

std::shared_ptr<HXStickerItem> HXStickerItem::mainWithVideo(std::shared_ptr<AVAsset> asset) {
  auto item = initMain();
  item->setAsset(std::move(asset));
  return item;
}

void HXStickerItem::setText(std::shared_ptr<HXText> text) {
  text_ = std::move(text);
  // The kept picture shows the old text; without this, displayImage() would go on returning it.
  textCacheDisplayImage_.reset();
}

void HXStickerItem::setAsset(std::shared_ptr<AVAsset> asset) {
  asset_ = std::move(asset);
  // A generator is tied to the asset it was made for, so the next request for a frame must build a
  // new one.
  generator_.reset();
}

std::shared_ptr<UIImage> HXStickerItem::displayImage() {
  if (image_) return image_;
  // Empty text gives no picture, which also guarantees renderText() a first character to read the
  // colour from.
  if (!text_ || !text_->attributedText() || text_->attributedText()->length() == 0) return nullptr;
  if (textCacheDisplayImage_) return textCacheDisplayImage_;
  textCacheDisplayImage_ = renderText();
  return textCacheDisplayImage_;
}

// Measures the text, opens a bitmap of that size plus the insets, draws the background or a
// shadow, and then the text on top. Needs text that is not empty, as displayImage() ensures.
std::shared_ptr<UIImage> HXStickerItem::renderText() {
  const NSAttributedString& text = *text_->attributedText();
  const UIEdgeInsets in = textInsets_;
  const auto& screen = UIScreen::mainScreen();
  // Lines wrap at the screen width less the side insets; the height is left unlimited.
  const CGSize s = HXME_sizeWithConstrainedToSize(text, {screen.bounds().size.width - (in.left + in.right), DBL_MAX});
  const CGColor foreground = text.attributesAtIndex(0).foregroundColor.value_or(CGColor{0, 0, 0, 1});
  CGSize area = s;
  CGRect frame = CGRectMake(in.left, in.top, s.width, s.height);
  // With a known used rectangle the bitmap takes its size and the text is centred across it. For a
  // left inset of 10, a used width of 200 and a text width of 180, the text starts at 10 + (200 -
  // 180) * 0.5 = 20.
  if (const CGRect used = text_->usedRect(); !CGRectIsNull(used)) {
    area = used.size;
    frame = CGRectMake(in.left + (used.size.width - s.width) * 0.5, in.top, s.width, used.size.height);
  }
  UIGraphicsBeginImageContextWithOptions({area.width + in.left + in.right, area.height + in.top + in.bottom}, false,
                                         screen.scale());
  CGContext& context = *UIGraphicsGetCurrentContext();
  if (const auto& data = text_->layoutData()) {
    context.saveGState();
    // The background is drawn from the corner inside the insets. The saved state undoes this
    // shift, since the text frame already includes the insets and would otherwise move twice.
    context.translateCTM(in.left, in.top);
    HXCGContextDrawTextBackgroundWithLayoutData(context, *data, area);
    context.restoreGState();
  } else {
    // A light shadow lifts black text, a dark one any other.
    const bool black = foreground == CGColor{0, 0, 0, 1};
    context.setShadowWithColor({1, 1}, 3, black ? CGColor{1, 1, 1, 0.8} : CGColor{0, 0, 0, 0.8});
  }
  HXME_drawInContext(text, context, frame.origin, float(frame.size.height), float(frame.size.width));
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  // Each opened image context must be closed, and only after the picture has been taken from it.
  UIGraphicsEndImageContext();
  return image;
}

// Looks first for a frame of an animated image, then for a frame of the video, and otherwise
// returns the still picture. A negative time skips the animation frames.
std::shared_ptr<UIImage> HXStickerItem::displayImageAtTime(double seconds) {
  auto shown = displayImage();
  if (shown && !shown->images().empty() && seconds >= 0) {
    const auto& frames = shown->images();
    const double frameLength = shown->duration() / double(frames.size());
    // No length to a frame (a duration of 0 or less): the first frame.
    if (!(frameLength > 0)) return frames.front();
    const double index = std::floor(seconds / frameLength);
    // The animation repeats: with 4 frames over 2 seconds, a frame lasts 0.5, so 2.7 seconds gives
    // index 5 and frame 5 mod 4 = 1. The remainder is taken before the cast, so a large index is
    // brought into range first.
    return frames[size_t(std::fmod(index, double(frames.size())))];
  }
  if (!asset_) return shown;
  asset_->loadSynchronously();  // the duration's timescale is the asset's once loaded
  const int32_t timescale = asset_->duration().timescale > 0 ? asset_->duration().timescale : 600;
  if (!generator_) {
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset_);
    // Applies the track's rotation, so a video recorded upright does not come out lying on its
    // side.
    generator->setAppliesPreferredTrackTransform(true);
    // By default the generator may answer with a frame some way from the time asked for; the
    // narrow tolerance keeps it close.
    const CMTime tolerance = CMTimeMakeWithSeconds(double(0.01f), timescale);
    generator->setRequestedTimeToleranceBefore(tolerance);
    generator->setRequestedTimeToleranceAfter(tolerance);
    generator_ = generator;
  }
  auto picture = generator_->copyCGImageAtTime(CMTimeMakeWithSeconds(seconds, timescale), nullptr, nullptr);
  return picture ? UIImage::imageWithCGImage(picture) : nullptr;
}

std::shared_ptr<UIView> HXStickerItem::displayView() {
  if (image_) {
    auto shown = displayImage();
    auto view = std::make_shared<HXMEGifView>(CGRectMake(0, 0, shown->size().width, shown->size().height));
    view->setImage(shown);
    return view;
  }
  if (asset_) {
    asset_->loadSynchronously();
    CGSize size{0, 0};
    const auto tracks = asset_->tracksWithMediaType(AVMediaTypeVideo);
    if (tracks.empty()) {
      // A missing video track is only logged: the caller still gets a video view, of size zero.
      SystemLog::write("Error reading the transformed video track");
    } else {
      const auto turned = CGSizeApplyAffineTransform(tracks.front().naturalSize(), tracks.front().preferredTransform);
      // A rotation can make a side negative: 1920 x 1080 turned by 90 degrees gives -1080 x 1920,
      // so the absolute values are used.
      size = {std::fabs(turned.width), std::fabs(turned.height)};
    }
    // A picture without width has no height to scale: the view stays without size.
    CGSize viewSize{0, 0};
    if (size.width > 0 && size.height > 0) {
      const double width = UIScreen::mainScreen().bounds().size.width;
      // The video fills the screen width and keeps its ratio: 1080 x 1920 on a screen 390 wide
      // becomes about 693 high.
      viewSize = {width, size.height * width / size.width};
    }
    auto view = std::make_shared<HXMEVideoView>(CGRectMake(0, 0, viewSize.width, viewSize.height));
    view->setAsset(asset_);
    return view;
  }
  if (auto shown = displayImage()) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, shown->size().width, shown->size().height));
    view->layer()->setContents(shown);
    return view;
  }
  SystemLog::write("<HXStickerItem> has no displayview available");
  return nullptr;
}

// An animated image is written as its frames, each by a call to this same function, plus the total
// duration. A still one is written as PNG bytes in Base64. The scale is stored because PNG data
// alone would not restore the size in points.
nlohmann::json HXStickerEncodeImage(const UIImage& image) {
  nlohmann::json out = {{"$class", "UIImage"}, {"scale", image.scale()}};
  if (!image.images().empty()) {
    nlohmann::json frames = nlohmann::json::array();
    for (const auto& frame : image.images()) frames.push_back(HXStickerEncodeImage(*frame));
    out["images"] = std::move(frames);
    out["duration"] = image.duration();
  } else {
    out["data"] = {{"$data", NSStringEncoding::base64EncodedString(UIImagePNGRepresentation(image))}};
  }
  return out;
}

// Reads what HXStickerEncodeImage() writes and returns null for anything it cannot recognise. A
// missing scale counts as 1 and a missing duration as 0.
std::shared_ptr<UIImage> HXStickerDecodeImage(const nlohmann::json& coded) {
  if (!coded.is_object() || coded.value("$class", nlohmann::json()) != "UIImage") return nullptr;
  const double scale = coded.contains("scale") && coded["scale"].is_number() ? coded["scale"].get<double>() : 1;
  if (auto frames = coded.find("images"); frames != coded.end() && frames->is_array()) {
    std::vector<std::shared_ptr<UIImage>> images;
    for (const auto& f : *frames)
      if (auto image = HXStickerDecodeImage(f)) images.push_back(image);
    const double duration = coded.contains("duration") && coded["duration"].is_number() ? coded["duration"].get<double>() : 0;
    return UIImage::animatedImageWithImages(images, duration);
  }
  auto data = coded.find("data");
  if (data == coded.end() || !data->is_object() || !data->contains("$data") || !(*data)["$data"].is_string()) return nullptr;
  auto bytes = NSStringEncoding::dataFromBase64String((*data)["$data"].get<std::string>());
  return bytes ? UIImage::imageWithData(*bytes, scale) : nullptr;
}

nlohmann::json HXStickerItem::encodeWithCoder() const {
  nlohmann::json out = {{"$class", kClassName}, {"main", main_}};
  if (image_) out["image"] = HXStickerEncodeImage(*image_);
  if (text_) out["text"] = text_->encodeWithCoder();
  // An asset is written only if it is backed by a URL; any other kind is left out of the result.
  if (auto url = std::dynamic_pointer_cast<AVURLAsset>(asset_)) out["assetURL"] = "file://" + url->path();
  if (textCacheDisplayImage_) out["textCacheDisplayImage"] = HXStickerEncodeImage(*textCacheDisplayImage_);
  return out;
}

// Rejects input of another class, but tolerates missing entries: each one leaves its field as it
// was. An image that is present but unreadable becomes null without failing the whole sticker.
std::shared_ptr<HXStickerItem> HXStickerItem::initWithCoder(const nlohmann::json& coded) {
  if (!coded.is_object() || coded.value("$class", nlohmann::json()) != kClassName) return nullptr;
  auto item = std::make_shared<HXStickerItem>();
  item->textInsets_ = {};  // the plain initialiser's
  // The flag may be stored as a boolean or as a number, where any number but 0 means true; other
  // types mean false.
  if (auto m = coded.find("main"); m != coded.end()) item->main_ = m->is_boolean() ? m->get<bool>() : (m->is_number() && m->get<double>() != 0);
  if (auto i = coded.find("image"); i != coded.end()) item->image_ = HXStickerDecodeImage(*i);
  if (auto t = coded.find("text"); t != coded.end()) item->text_ = HXText::initWithCoder(*t);
  if (auto u = coded.find("assetURL"); u != coded.end() && u->is_string()) item->asset_ = AVURLAsset::URLAssetWithURL(u->get<std::string>());
  // A restored drawing lets displayImage() return the text picture without rendering it again.
  if (auto c = coded.find("textCacheDisplayImage"); c != coded.end()) item->textCacheDisplayImage_ = HXStickerDecodeImage(*c);
  return item;
}
