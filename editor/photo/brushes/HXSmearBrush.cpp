/*
 * Lays one randomly shifted, turned stamp per move and tints it with the colour found at its spot
 * in a cached picture. Touch-down clears the stamp list and makes the container, each move adds a
 * sublayer and a matching record, and the track carries those records. Replay builds the same
 * stamps from the records alone, so it needs neither new random numbers nor the cached picture.
 * The picture has to be loaded before stamps are added to a container that lies on a canvas.
 */
#include "editor/photo/brushes/HXSmearBrush.h"

#include <cmath>

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXBrushGeometry.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/brushes/UIImageHXBlurryBrush.h"
#include "platform/device/RandomSource.h"
#include "platform/graphics/CGBitmapContext.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
constexpr const char* kImageKey = "HXSmearBrushImage";
}  // namespace

HXSmearBrush::HXSmearBrush() {
  setLevel(5);
  setLineWidth(100);
}

std::shared_ptr<HXSmearBrush> HXSmearBrush::initWithImageName(const std::string& name) {
  auto brush = std::make_shared<HXSmearBrush>();
  brush->name_ = name;
  return brush;
}

std::shared_ptr<UIImage> HXSmearBrush::cacheImageWithName(const std::string& name,
                                                          const std::shared_ptr<NSBundle>& bundle) {
  return HXBrushCachedResourceImage(name, bundle);
}

std::shared_ptr<CALayer> HXSmearBrush::createLayer() { return HXStampBrush::createLayer(); }

std::shared_ptr<CALayer> HXSmearBrush::createSubLayerWithImage(const std::shared_ptr<UIImage>& image, double lineWidth,
                                                               CGPoint point, double angle,
                                                               const std::optional<UIColor>& color) {
  if (!image || image->size().height <= 0) return nullptr;
  // The width follows the image's proportions: a 40 x 20 image at line width 100 becomes 200 x
  // 100, centred on the point. The height check above keeps this division from dividing by zero.
  const double width = image->size().width * lineWidth / image->size().height;
  const CGRect frame = CGRectMake(point.x - width / 2, point.y - lineWidth / 2, width, lineWidth);
  auto shape = HXStampBrush::createSubLayerWithImage(image, frame);
  const auto turn = CGAffineTransformMakeRotation(angle * M_PI / 180);
  // Without a colour the stamp image itself is shown, turned.
  if (!color) {
    shape->setAffineTransform(turn);
    return shape;
  }
  auto stamp = std::make_shared<CALayer>();
  stamp->setFrame(frame);
  stamp->setContentsScale(UIScreen::mainScreen().scale());
  stamp->setBackgroundColor(color);
  // A mask is placed in its owner's coordinates, so the shape moves from the canvas frame to the
  // stamp's own bounds; left at the canvas frame, it would be shifted away from the colour it
  // should cut out.
  shape->setFrame(stamp->bounds());
  // The turn is set after the frame, because a layer's frame is derived from its transform and
  // assigning one to a turned layer would give another size. The mask turns along with its owner.
  stamp->setAffineTransform(turn);
  stamp->setMask(shape);
  stamp->setMasksToBounds(true);
  return stamp;
}

std::shared_ptr<CALayer> HXSmearBrush::createDrawLayerWithPoint(CGPoint point) {
  HXBrush::createDrawLayerWithPoint(point);
  // Stamps of the previous stroke must not end up in this stroke's track.
  points_.clear();
  auto layer = createLayer();
  setHx_level(layer, level());
  layer_ = layer;
  return layer;
}

void HXSmearBrush::addPoint(CGPoint point) {
  HXBrush::addPoint(point);
  auto image = cacheImageWithName(name_, bundle());
  if (!image) return;
  const double iw = image->size().width, ih = image->size().height;
  const double angle = HXAngleBetweenPoints(previousPoint(), point);
  const uint32_t r1 = arc4random(), r2 = arc4random();
  // The remainder runs from 0 to the image size inclusive, so a 40 wide image shifts the stamp by
  // -20 to +20 around the touch point. The range comes from the image's size, not from the line
  // width.
  const CGPoint q = CGPointMake(point.x + float(r1 % (uint32_t(iw) + 1)) - iw * 0.5,
                                point.y + float(r2 % (uint32_t(ih) + 1)) - ih * 0.5);
  auto layer = layer_.lock();
  std::optional<UIColor> color;
  if (layer && layer->superlayer()) color = colorOfPoint(q);  // only once it lies on a canvas
  if (auto stamp = createSubLayerWithImage(image, lineWidth(), q, 360 - angle, color))
    if (layer) layer->addSublayer(stamp);
  // Keeps the shifted spot, the final angle and the sampled colour, exactly the values the stamp
  // was built with, so that replay can repeat it.
  points_.push_back({NSStringFromCGPoint(q), 360 - angle, color});
}

std::optional<UIColor> HXSmearBrush::colorOfPoint(CGPoint point) const {
  auto entry = HXBrushCache::share()->objectForKey(kImageKey);
  // The pointer form of any_cast gives null for an empty or differently typed entry instead of
  // throwing. The result points into the local entry, which therefore has to outlive it.
  auto* picture = std::any_cast<std::shared_ptr<UIImage>>(&entry);
  if (!picture || !*picture) {
    HXBrushProgrammingError("call HXSmearBrush loadBrushImage:canvasSize:useCache:complete: method.");
    return std::nullopt;
  }
  return colorAtPixel(**picture, point);
}

std::optional<HXBrushTrack> HXSmearBrush::allTracks() const {
  auto track = HXBrush::allTracks();
  // The base records a point even when the stamp image is missing, so a track may exist with no
  // stamps to draw.
  if (!track || points_.empty()) return std::nullopt;
  track->smearPoints = points_;
  track->smearName = name_;
  return track;
}

std::shared_ptr<CALayer> HXSmearBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  if (!track.smearPoints || track.smearPoints->empty()) return nullptr;
  auto container = createLayer();
  auto image = cacheImageWithName(track.smearName.value_or(""), track.bundle);
  const double width = float(track.lineWidth);
  // If the image cannot be found each stamp comes back null and is skipped, leaving an empty
  // container rather than a null result.
  for (const auto& stamp : *track.smearPoints)
    if (auto layer = createSubLayerWithImage(image, width, CGPointFromString(stamp.point), float(stamp.angle), stamp.color))
      container->addSublayer(layer);
  return container;
}

void HXSmearBrush::loadBrushImage(const std::shared_ptr<UIImage>& image, CGSize canvasSize, bool useCache,
                                  HXBrushLoadComplete complete) {
  // Capturing the shared pointer by value keeps the source picture alive until the work has run. A
  // failed conversion yields an empty any, not one that holds a null pointer.
  auto make = [image, canvasSize]() -> std::any {
    auto picture = HXBB_patternGaussianImageWithSize(*image, canvasSize, nullptr);
    return picture ? std::any(picture) : std::any();
  };
  HXBrushLoadCacheEntry(kImageKey, image, useCache, make, nullptr, std::move(complete));
}

bool HXSmearBrush::smearBrushCache() { return HXBrushCacheHas(kImageKey); }
