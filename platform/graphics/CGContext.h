#pragma once
// A bitmap drawing context in points (the 2D drawing library underneath): fills, strokes and
// clips of rounded rects, transforms, transparency layers, images and text. An image
// context (the UI layer's) has its origin top-left, one point `scale` pixels; a bitmap
// context of the platform's layouts (CGBitmapContext.h) keeps the platform's y-up origin at
// the bottom left, one unit one pixel. One thread at a time; the caller owns it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/TextStyle.h"

// CGBlendMode, as the platform numbers it: how drawing combines with what is there. The
// drawing here honours these four.
enum class CGBlendMode { Normal = 0, Clear = 16, Copy = 17, DestinationIn = 22 };

// CGInterpolationQuality, as the platform numbers it: how drawn images are resampled.
enum class CGInterpolationQuality { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

class CGContext {
 public:
  // A transparent bitmap of the size in points times the scale, in pixels.
  CGContext(CGSize size, double scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  CGSize size() const { return size_; }
  double scale() const { return scale_; }
  // The bitmap info of a bitmap context (CGBitmapContext.h); none for an image context.
  std::optional<uint32_t> bitmapInfo() const { return bitmapInfo_; }

  void saveGState();
  void restoreGState();
  void concatCTM(const CGAffineTransform& t);
  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);
  // How later drawing combines with what is there; kept by saveGState and restoreGState, as
  // the transform is.
  void setBlendMode(CGBlendMode mode);
  // Later fills, strokes and text cast a shadow: the drawing's coverage blurred by `blur`
  // points, moved by `offset` (down and right in an image context) and painted in the colour
  // under it. No colour (or a clear one) turns shadows off. Kept by saveGState. Only normal
  // drawing casts one.
  void setShadowWithColor(CGSize offset, double blur, std::optional<CGColor> color);
  // Later drawing is clipped to the rect with rounded corners.
  void clipToRect(const CGRect& rect, double cornerRadius = 0);
  // Later drawing is clipped to the path's inside (non-zero winding).
  void clipToPath(const CGPath& path);
  // None takes the nearest source pixel; every other quality blends neighbours. Kept until
  // changed (not part of saveGState).
  CGInterpolationQuality interpolationQuality() const { return interpolation_; }
  void setInterpolationQuality(CGInterpolationQuality quality) { interpolation_ = quality; }
  // The clip's bounding box in the current user space.
  CGRect clipBoundingBox() const;

  void fillRect(const CGRect& rect, const CGColor& color, double cornerRadius = 0);
  // The line lies inside the rect, as a layer's border does.
  void strokeRect(const CGRect& rect, const CGColor& color, double lineWidth, double cornerRadius = 0);
  // The path's inside filled: by the even-odd rule (a point inside an even number of its
  // figures is outside) or the non-zero winding rule.
  void fillPath(const CGPath& path, const CGColor& color, bool evenOdd = false);
  // The path's lines, centred on them, with its own line join and the cap given.
  void strokePath(const CGPath& path, const CGColor& color, double lineWidth, CGLineCap cap = CGLineCap::Butt);
  // Only the part of each figure from `start` to `end` of its length (each 0..1), as a
  // shape layer's stroke start and end draw it.
  void strokePath(const CGPath& path, const CGColor& color, double lineWidth, CGLineCap cap, double start, double end);
  // The image stretched into the rect, its top row at the rect's minimum y (the caller places
  // it for its content mode). The platform's own CGContextDrawImage is below.
  void drawImage(const CGImage& image, const CGRect& rect);
  // CGContextDrawLinearGradient within `rect`: the colours at their locations (0..1 along
  // `start` to `end`; none: evenly spaced), the end colours held beyond the ends.
  void drawLinearGradient(const CGRect& rect, const std::vector<CGColor>& colors, const std::vector<double>& locations,
                          CGPoint start, CGPoint end);
  // Text laid out in the rect's width, drawn from the rect's top.
  void drawText(const std::string& text, const CGRect& rect, const TextStyle& style);

  // Drawing until endTransparencyLayer is composed as one group with `alpha`.
  void beginTransparencyLayer(double alpha);
  void endTransparencyLayer();

  // The pixels drawn so far. A bitmap context's image has its alpha info; one that skips
  // alpha answers opaque pixels (what was drawn over black).
  std::shared_ptr<CGImage> makeImage() const;
  bool writePNG(const std::string& path) const;
  // The pixels in the bitmap context's own layout (rows top to bottom, 4 bytes a pixel);
  // a one-pixel context's four bytes are the colour read at the point drawn there.
  std::vector<uint8_t> bitmapBytes() const;

  // A bitmap context of width x height pixels with the y-up origin (CGBitmapContextCreate).
  static std::unique_ptr<CGContext> bitmap(int width, int height, uint32_t bitmapInfo);

 private:
  friend struct CGContextAccess;  // the text drawing of platform/graphics
  CGContext(int width, int height, uint32_t bitmapInfo);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  CGSize size_;
  double scale_ = 1;
  std::optional<uint32_t> bitmapInfo_;
  CGInterpolationQuality interpolation_ = CGInterpolationQuality::Default;
};

// The platform's image drawing: the image's top row goes to the rect's maximum y, so it
// shows upright in a y-up bitmap context and upside down in a top-left image context.
void CGContextDrawImage(CGContext& context, const CGRect& rect, const CGImage& image);
