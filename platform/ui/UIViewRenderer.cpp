#include "platform/ui/UIViewRenderer.h"

#include <algorithm>
#include <fstream>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {
void drawShadow(CGContext& ctx, const CALayer& layer, const CGRect& rect) {
  auto color = layer.shadowColor();
  if (!color || layer.shadowOpacity() <= 0) return;
  // A soft edge made of a few widening, fainter rects stands in for the blur.
  const int steps = std::max(1, int(layer.shadowRadius()));
  const auto shapes = layer.shadowPath() ? layer.shadowPath()->subpaths
                                         : std::vector<CGPathRoundedRect>{{rect, layer.cornerRadius()}};
  for (const auto& shape : shapes) {
    auto base = CGRectOffset(shape.rect, layer.shadowOffset().width, layer.shadowOffset().height);
    for (int i = steps; i >= 1; --i) {
      auto c = color->CGColor();
      c.alpha *= layer.shadowOpacity() / steps;
      ctx.fillRect(CGRectInset(base, -i, -i), c, shape.cornerRadius + i);
    }
  }
}

void drawSublayers(CGContext& ctx, const CALayer& layer);
void cutByMask(CGContext& ctx, CALayer& mask, const CGRect& rect, CGPoint boundsOrigin);

// One sublayer at its frame: turned about its centre, its background, contents and own
// drawing, its sublayers, then cut by its mask, all with its opacity on screen now.
void drawSublayer(CGContext& ctx, CALayer& sub) {
  const double opacity = sub.presentationOpacity();
  if (sub.isHidden() || opacity < 0.01) return;
  const CGRect bounds = sub.bounds();
  ctx.saveGState();
  const CGRect frame = sub.presentationFrame();  // moved by running animations
  ctx.translateCTM(frame.origin.x, frame.origin.y);
  const CGAffineTransform turn = sub.presentationAffineTransform();  // turned by running animations
  if (!CGAffineTransformIsIdentity(turn)) {
    ctx.translateCTM(bounds.size.width / 2, bounds.size.height / 2);
    ctx.concatCTM(turn);
    ctx.translateCTM(-bounds.size.width / 2, -bounds.size.height / 2);
  }
  const auto mask = sub.mask();
  const bool group = opacity < 1 || mask;
  if (group) ctx.beginTransparencyLayer(opacity);
  if (sub.masksToBounds()) ctx.clipToRect(bounds, sub.cornerRadius());
  if (auto background = sub.backgroundColor()) ctx.fillRect(bounds, background->CGColor(), sub.cornerRadius());
  if (auto contents = sub.contents())
    if (auto pixels = contents->uprightCGImage()) {
      const bool aspect = sub.contentsGravity() == kCAGravityResizeAspect;
      ctx.drawImage(*pixels, aspect ? UIViewContentModeRect(UIViewContentMode::ScaleAspectFit, contents->size(), bounds)
                                    : bounds);
    }
  sub.drawInContext(ctx, bounds);
  drawSublayers(ctx, sub);
  if (mask) cutByMask(ctx, *mask, bounds, CGPointZero);
  if (group) ctx.endTransparencyLayer();
  ctx.restoreGState();
}

// What shows in `rect` is kept only where the mask, drawn on its own in the layer's bounds
// space (whose origin is `boundsOrigin`), has coverage.
void cutByMask(CGContext& ctx, CALayer& mask, const CGRect& rect, CGPoint boundsOrigin) {
  CGContext maskContext(rect.size, ctx.scale());
  maskContext.translateCTM(-boundsOrigin.x, -boundsOrigin.y);
  drawSublayer(maskContext, mask);
  if (auto coverage = maskContext.makeImage()) {
    ctx.setBlendMode(CGBlendMode::DestinationIn);
    ctx.drawImage(*coverage, rect);
    ctx.setBlendMode(CGBlendMode::Normal);
  }
}

// A layer's sublayers over its own drawing, bottom first.
void drawSublayers(CGContext& ctx, const CALayer& layer) {
  for (const auto& sub : std::vector<std::shared_ptr<CALayer>>(layer.sublayers())) drawSublayer(ctx, *sub);
}

void drawTree(CGContext& ctx, UIView& view) {
  if (view.isHidden()) return;
  const auto p = view.presentation();
  if (p.alpha < 0.01) return;
  const double w = p.bounds.size.width, h = p.bounds.size.height;
  const auto& layer = *view.layer();
  const CGRect rect = CGRectMake(0, 0, w, h);
  ctx.saveGState();
  ctx.translateCTM(p.center.x, p.center.y);
  ctx.concatCTM(p.transform);
  ctx.translateCTM(-w / 2, -h / 2);
  const bool group = p.alpha < 1;
  if (group) ctx.beginTransparencyLayer(p.alpha);
  const auto mask = layer.mask();
  if (mask) ctx.beginTransparencyLayer(1);
  drawShadow(ctx, layer, rect);
  if (p.backgroundColor) ctx.fillRect(rect, p.backgroundColor->CGColor(), layer.cornerRadius());
  if (layer.masksToBounds()) ctx.clipToRect(rect, layer.cornerRadius());
  if (auto contents = layer.contents())
    if (auto pixels = contents->uprightCGImage())
      ctx.drawImage(*pixels, UIViewContentModeRect(view.contentMode(), contents->size(), rect));
  ctx.saveGState();
  ctx.translateCTM(-p.bounds.origin.x, -p.bounds.origin.y);
  view.layer()->drawInContext(ctx, p.bounds);
  // drawRect draws into the current UIKit context, as on the phone.
  UIGraphicsPushContext(ctx);
  view.drawRect(ctx, p.bounds);
  UIGraphicsPopContext();
  drawSublayers(ctx, layer);
  for (const auto& child : std::vector<std::shared_ptr<UIView>>(view.subviews())) drawTree(ctx, *child);
  ctx.restoreGState();
  // The border lies over the content, as a layer's does.
  ctx.strokeRect(rect, layer.borderColor().CGColor(), layer.borderWidth(), layer.cornerRadius());
  if (mask) {
    // A view's own layer mask cuts the view with its subviews.
    cutByMask(ctx, *mask, rect, p.bounds.origin);
    ctx.endTransparencyLayer();
  }
  if (group) ctx.endTransparencyLayer();
  ctx.restoreGState();
}
}  // namespace

std::shared_ptr<CGImage> UIViewRenderer::renderView(UIView& view, double scale) {
  VEXO_DCHECK_MAIN_THREAD();
  return renderView(view, CGRectMake(0, 0, view.presentation().bounds.size.width, view.presentation().bounds.size.height),
                    scale);
}

std::shared_ptr<CGImage> UIViewRenderer::renderView(UIView& view, const CGRect& rect, double scale) {
  VEXO_DCHECK_MAIN_THREAD();
  CGContext ctx(rect.size, scale);
  ctx.translateCTM(-rect.origin.x, -rect.origin.y);
  renderInContext(view, ctx);
  return ctx.makeImage();
}

void UIViewRenderer::renderInContext(UIView& view, CGContext& ctx) {
  // The view's centre in the middle of its bounds-sized space, ignoring its position in its
  // superview.
  auto p = view.presentation();
  ctx.saveGState();
  ctx.translateCTM(p.bounds.size.width / 2 - p.center.x, p.bounds.size.height / 2 - p.center.y);
  drawTree(ctx, view);
  ctx.restoreGState();
}

std::shared_ptr<CGImage> UIViewRenderer::renderScreen(double scale) {
  VEXO_DCHECK_MAIN_THREAD();
  auto screen = UIScreen::mainScreen().bounds();
  CGContext ctx(screen.size, scale);
  auto windows = UIApplication::sharedApplication()->windows();
  std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  for (const auto& w : windows) {
    if (w->isHidden()) continue;
    w->layoutIfNeeded();
    drawTree(ctx, *w);
  }
  return ctx.makeImage();
}

bool UIViewRenderer::writeScreenPNG(const std::string& path, double scale) {
  auto image = renderScreen(scale);
  auto png = image ? image->pngData() : std::vector<uint8_t>{};
  if (png.empty()) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return bool(file.flush());
}
