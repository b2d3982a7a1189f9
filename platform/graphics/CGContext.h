#pragma once
// A bitmap drawing context in points (the 2D drawing library underneath): fills, strokes and
// clips of rounded rects, transforms, transparency layers, images and text. The origin is
// top-left; one point is `scale` pixels. One thread at a time; the caller owns it.
#include <memory>
#include <string>

#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/TextStyle.h"

class CGContext {
 public:
  // A transparent bitmap of the size in points times the scale, in pixels.
  CGContext(CGSize size, double scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  CGSize size() const { return size_; }
  double scale() const { return scale_; }

  void saveGState();
  void restoreGState();
  void concatCTM(const CGAffineTransform& t);
  void translateCTM(double tx, double ty);
  // Later drawing is clipped to the rect with rounded corners.
  void clipToRect(const CGRect& rect, double cornerRadius = 0);

  void fillRect(const CGRect& rect, const CGColor& color, double cornerRadius = 0);
  // The line lies inside the rect, as a layer's border does.
  void strokeRect(const CGRect& rect, const CGColor& color, double lineWidth, double cornerRadius = 0);
  // The image stretched into the rect (the caller places it for its content mode).
  void drawImage(const CGImage& image, const CGRect& rect);
  // Text laid out in the rect's width, drawn from the rect's top.
  void drawText(const std::string& text, const CGRect& rect, const TextStyle& style);

  // Drawing until endTransparencyLayer is composed as one group with `alpha`.
  void beginTransparencyLayer(double alpha);
  void endTransparencyLayer();

  // The pixels drawn so far.
  std::shared_ptr<CGImage> makeImage() const;
  bool writePNG(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  CGSize size_;
  double scale_ = 1;
};
