/*
 * Places images from a list along the path, spaced by the distance from the last stamp instead of
 * the last touch sample. Touch-down resets the pattern index and makes the container; each move
 * that is far enough adds one sublayer, and only then is its point recorded. The recorded points
 * are thus the stamp centres, and replay walks them with its own counter to choose the patterns
 * again. Images come through a cached loader that the smear brush uses too.
 */
#include "editor/photo/brushes/HXStampBrush.h"

#include <limits>

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXBrushGeometry.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

std::shared_ptr<UIImage> HXBrushCachedResourceImage(const std::string& name, const std::shared_ptr<NSBundle>& bundle) {
  if (name.empty()) return nullptr;
  auto cache = HXBrushCache::share();
  auto cached = cache->objectForKey(name);
  // The cast gives null both for a missing name and for an entry of another type, and either way
  // the image is loaded again.
  if (auto* image = std::any_cast<std::shared_ptr<UIImage>>(&cached)) return *image;
  auto file = HXME_imageNamedInBundle(bundle, name, "");
  // Uses the upright bitmap, so an orientation stored in the file is already applied in the cached
  // copy.
  auto pixels = file ? file->uprightCGImage() : nullptr;
  if (!pixels) return nullptr;
  // Drawn once at screen scale, so every stamp shares the same ready bitmap.
  const double scale = UIScreen::mainScreen().scale();
  CGContext context(file->size(), scale);
  context.drawImage(*pixels, CGRect{{0, 0}, file->size()});
  auto drawn = UIImage::imageWithCGImage(context.makeImage(), scale);
  // A failed drawing is not cached, so the next request tries again.
  if (drawn) cache->setObject(drawn, name);
  return drawn;
}

HXStampBrush::HXStampBrush() { setLevel(3); }

std::shared_ptr<UIImage> HXStampBrush::cacheImageIndex(int64_t index, const std::vector<std::string>& patterns,
                                                       const std::shared_ptr<NSBundle>& bundle) {
  if (patterns.empty()) return nullptr;
  // Wraps around the list: with three patterns, index 4 picks pattern 1. The index must not be
  // negative, as the remainder would be negative too and turn into a huge position.
  return HXBrushCachedResourceImage(patterns[size_t(index % int64_t(patterns.size()))], bundle);
}

std::shared_ptr<CALayer> HXStampBrush::createLayer() {
  auto layer = std::make_shared<CALayer>();
  layer->setContentsScale(UIScreen::mainScreen().scale());
  return layer;
}

std::shared_ptr<CALayer> HXStampBrush::createSubLayerWithImage(const std::shared_ptr<UIImage>& image, CGRect rect) {
  auto layer = std::make_shared<CALayer>();
  layer->setFrame(rect);
  layer->setContentsScale(UIScreen::mainScreen().scale());
  // Fits the image inside the square stamp without stretching it; an image that is not square
  // leaves empty margins.
  layer->setContentsGravity(kCAGravityResizeAspect);
  layer->setContents(image);
  return layer;
}

std::shared_ptr<CALayer> HXStampBrush::createDrawLayerWithPoint(CGPoint) {
  const double inf = std::numeric_limits<double>::infinity();
  // An infinite start point makes the distance to the first move infinite, so that move passes the
  // spacing test however short it is.
  HXBrush::createDrawLayerWithPoint(CGPointMake(inf, inf));
  index_ = 0;
  auto layer = createLayer();
  setHx_level(layer, level());
  layer_ = layer;
  return layer;
}

bool HXStampBrush::drawSubLayerInLayerAtRect(CGRect rect) {
  auto image = cacheImageIndex(index_, patterns_, bundle());
  if (!image) return false;
  if (auto layer = layer_.lock()) layer->addSublayer(createSubLayerWithImage(image, rect));
  // The index advances only when an image was found, so a pattern that fails to load is tried
  // again at the next move instead of being skipped.
  ++index_;
  return true;
}

void HXStampBrush::addPoint(CGPoint point) {
  const double d = HXDistanceBetweenPoints(currentPoint(), point);
  const double s = lineWidth() * scale_;
  // With line width 10, scale 4 and spacing 1, a stamp is 40 wide and the next one needs a
  // distance of at least 41.
  if (d != 0 && d < s + spacing_) return;  // measured from the last stamp
  // Recording the point only after a stamp keeps the current point at the last stamp. Were skipped
  // samples recorded as well, a slow drag would keep resetting the distance and might never place
  // another stamp.
  if (drawSubLayerInLayerAtRect(CGRectMake(point.x - s / 2, point.y - s / 2, s, s))) HXBrush::addPoint(point);
}

std::optional<HXBrushTrack> HXStampBrush::allTracks() const {
  auto track = HXBrush::allTracks();
  if (!track) return std::nullopt;
  track->stampPatterns = patterns_;
  track->stampSpacing = spacing_;
  track->stampScale = scale_;
  return track;
}

std::shared_ptr<CALayer> HXStampBrush::drawLayerWithTrackDict(const HXBrushTrack& track) {
  if (track.allPoints.empty()) return nullptr;
  // The fallback 4 equals the brush's default scale, for tracks that carry none.
  const double side = float(track.lineWidth) * float(track.stampScale.value_or(4));
  const auto patterns = track.stampPatterns.value_or(std::vector<std::string>{});
  auto container = createLayer();
  int64_t n = 0;
  for (const auto& text : track.allPoints) {
    const CGPoint p = CGPointFromString(text);
    auto image = cacheImageIndex(n, patterns, track.bundle);
    if (!image) continue;
    container->addSublayer(createSubLayerWithImage(image, CGRectMake(p.x - side / 2, p.y - side / 2, side, side)));
    // Counts placed stamps only, in step with the live index, so each point gets the pattern it
    // had when drawn.
    ++n;
  }
  return container;
}
