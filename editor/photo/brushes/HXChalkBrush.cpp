/*
 * Makes a chalk stroke colour by cutting the paint colour to the shape of a texture image and
 * using the result as a pattern. Texture and finished pattern are cached separately in the shared
 * brush cache, so a new tint needs only the second step again. Both are ordinary entries that may
 * be evicted, and lineColor rebuilds whichever is missing.
 */
#include "editor/photo/brushes/HXChalkBrush.h"

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"

namespace {
constexpr const char* kChalkImage = "ChalkImage";
constexpr const char* kChalkColor = "ChalkColor";
}  // namespace

HXChalkBrush::HXChalkBrush() { setLineWidth(12.5); }

std::shared_ptr<HXChalkBrush> HXChalkBrush::initWithImageName(const std::string& name) {
  auto brush = std::make_shared<HXChalkBrush>();
  brush->name_ = name;
  return brush;
}

std::optional<UIColor> HXChalkBrush::lineColor() const {
  auto cache = HXBrushCache::share();
  auto cached = cache->objectForKey(kChalkColor);
  // A hit returns before the tint is looked at, which is why setLineColor has to remove this
  // entry.
  if (auto* color = std::any_cast<UIColor>(&cached)) return *color;
  auto tint = HXPaintBrush::lineColor();
  if (!tint) return std::nullopt;

  std::shared_ptr<UIImage> texture;
  auto cachedTexture = cache->objectForKey(kChalkImage);
  if (auto* image = std::any_cast<std::shared_ptr<UIImage>>(&cachedTexture)) texture = *image;
  if (!texture) {
    if (name_.empty()) HXBrushProgrammingError("HXChalkBrush name is nil.");
    // The name is tested again because execution may continue after the reported error.
    texture = name_.empty() ? nullptr : HXME_imageNamedInBundle(bundle(), name_, "");
    if (!texture) return std::nullopt;  // no texture, no chalk
    cache->setObject(texture, kChalkImage);
  }
  auto pixels = texture->uprightCGImage();
  if (!pixels) return std::nullopt;
  // The colour stays only where the texture is opaque, with the texture's coverage.
  const CGRect area{{0, 0}, texture->size()};
  // Using the texture's own scale keeps one context pixel per texture pixel.
  CGContext context(area.size, texture->scale());
  context.fillRect(area, tint->CGColor());
  // Set after the fill, so that only the texture draw acts as a mask: where its alpha is 0.5, an
  // opaque tint is left at half strength.
  context.setBlendMode(CGBlendMode::DestinationIn);
  context.drawImage(*pixels, area);
  auto color = UIColor::colorWithPatternImage(UIImage::imageWithCGImage(context.makeImage(), texture->scale()));
  if (color) cache->setObject(*color, kChalkColor);
  return color;
}

void HXChalkBrush::setLineColor(std::optional<UIColor> color) {
  // An unchanged colour keeps the finished pattern in the cache.
  if (color == HXPaintBrush::lineColor()) return;
  // Only the tinted pattern is dropped; the texture does not depend on the colour and stays
  // cached.
  HXBrushCache::share()->removeObjectForKey(kChalkColor);
  HXPaintBrush::setLineColor(std::move(color));
}
