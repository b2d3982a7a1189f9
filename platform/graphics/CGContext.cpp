/*
 * Draws shapes, images, gradients and text through cairo into one image surface, and reads it back
 * as an image, packed bytes or a PNG file. Drawing calls get the cairo context from
 * `Impl::drawing`, which first writes an image held aside, the cover, into the surface; clips,
 * transforms and other state calls leave the cover alone. Path and gradient drawing passes through
 * `CGContextAccess::paint`, which adds the shadow. Cairo's save stack keeps the transform, clip
 * and operator, and `savedShadows` must stay in step with it. Layers are cairo groups, closed in
 * the reverse order of their opening.
 */
#include "platform/graphics/CGContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include <cairo.h>

#include "platform/graphics/CGBitmapContext.h"
#include "platform/graphics/CGContextAccess.h"
#include "platform/graphics/PangoLayoutBuilder.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/ShadowBlur.h"

namespace {
// Offset and blur are in the context's base units and become device pixels when painted; no colour
// means no shadow.
struct Shadow {
  CGSize offset;
  double blur = 0;
  std::optional<CGColor> color;
};
}  // namespace

struct CGContext::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::vector<double> layerAlphas;  // one per open transparency layer
  Shadow shadow;
  std::vector<Shadow> savedShadows;  // one per saveGState
  // Set for bitmap contexts, where a shadow's positive height points up, against cairo's device y.
  bool yUp = false;
  // Device pixels per base unit, fixed at construction; later transforms do not change it, and
  // shadows are sized by it.
  double scale = 1;
  // Opaque pixels placed on whole device pixels and not written into the surface yet: until
  // something else draws, they and the blank surface around them are the context's pixels,
  // so a video frame drawn into its view is read back without passing through cairo.
  std::shared_ptr<const CGImage> cover;
  int coverX = 0, coverY = 0;
  // Turns false at the first call to `drawing` and never back, even if that draw leaves no mark.
  bool blank = true;  // nothing written into the surface yet

  // Under the clear operator the source colour has no effect, so path drawing must not skip a
  // fully transparent colour then.
  bool clears() const { return cairo_get_operator(cr) == CAIRO_OPERATOR_CLEAR; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // The context to draw with, the cover written into the surface first.
  cairo_t* drawing() {
    if (cover) writeCover();
    blank = false;
    return cr;
  }
  void writeCover();
  // Whether `image`, drawn with `m` (its pixels to device pixels), can stand as the cover:
  // each of its pixels opaque and on one device pixel, and what it leaves uncovered blank.
  bool canCover(const CGImage& image, const cairo_matrix_t& m) const;
  // The context's pixels while it has a cover.
  std::shared_ptr<CGImage> coverImage(CGImageAlphaInfo alpha) const;
};

namespace {
// An RGBA pixel as cairo's premultiplied ARGB32 holds it.
uint32_t cairoPixelOf(const uint8_t* p) {
  const uint32_t a = p[3];
  // Opaque pixels, most of a photo or a video frame, need no premultiplying.
  if (a == 255) return 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  // Adding 127 rounds to the nearest: red 200 at alpha 128 gives 25727 / 255, stored as 100. A
  // component of 255 comes out as exactly the alpha, so none exceeds it, as cairo expects.
  return (a << 24) | ((p[0] * a + 127) / 255 << 16) | ((p[1] * a + 127) / 255 << 8) | ((p[2] * a + 127) / 255);
}

// Whether every alpha byte of RGBA pixels is 255, read eight bytes (two alphas) at a time.
bool isOpaque(const std::vector<uint8_t>& rgba) {
  // The mask is copied from bytes in memory order, so it picks out the alphas on little- and
  // big-endian machines alike.
  const uint8_t alphaBytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
  uint64_t alphas;
  std::memcpy(&alphas, alphaBytes, 8);
  uint64_t all = alphas;
  size_t i = 0;
  for (; i + 8 <= rgba.size(); i += 8) {
    uint64_t two;
    std::memcpy(&two, &rgba[i], 8);
    all &= two;
  }
  // The loop above leaves at most one pixel, and stepping by 3 lands on its alpha. With an even
  // count the index is already past the end and nothing is read.
  for (i += 3; i < rgba.size(); i += 4) all &= rgba[i] == 255 ? alphas : 0;  // an odd last pixel
  return (all & alphas) == alphas;
}
}  // namespace

void CGContext::Impl::writeCover() {
  // Cairo asks for a flush before its pixels are touched directly and a dirty mark after, or it
  // may work from stale copies.
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* p = cover->pixels().data();
  for (int y = 0; y < cover->height(); ++y) {
    // `stride` counts bytes and `coverX` pixels, so the column is added after the cast. Plain
    // storing replaces blending because the cover is opaque. It also bypasses the clip, so a clip
    // set after the image was drawn does not cut it.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(coverY + y) * stride) + coverX;
    for (int x = 0; x < cover->width(); ++x, p += 4) row[x] = cairoPixelOf(p);
  }
  cairo_surface_mark_dirty(surface);
  cover.reset();
}

bool CGContext::Impl::canCover(const CGImage& image, const cairo_matrix_t& m) const {
  const auto op = cairo_get_operator(cr);
  // Inside a layer the drawing belongs to the group, not to the surface the cover stands for. For
  // opaque pixels, over and source give the same result; the other operators would not put the
  // image's colours there.
  if (!layerAlphas.empty() || (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE)) return false;
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0))
    return false;
  const double left = m.x0, top = m.y0, right = left + image.width(), bottom = top + image.height();
  if (left < 0 || top < 0 || right > width() || bottom > height()) return false;
  const bool whole = left == 0 && top == 0 && right == width() && bottom == height();
  // An image over the whole surface hides whatever came before, another cover included. A smaller
  // one needs blank surroundings, because `coverImage` fills them in without looking at the
  // surface.
  if (!whole && (!blank || cover)) return false;
  // The clip (in device pixels) must let all of it through.
  cairo_save(cr);
  // Cairo reports clip rectangles in user space; the identity matrix makes them device pixels,
  // comparable with `left` to `bottom`.
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  // A clip that rectangles cannot express, such as a rounded one, gives an error status. That, an
  // empty clip and a clip of several rectangles all count as cutting the image.
  const auto* r = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 ? clip->rectangles : nullptr;
  const bool unclipped = r && r->x <= left && r->y <= top && r->x + r->width >= right && r->y + r->height >= bottom;
  cairo_rectangle_list_destroy(clip);
  if (!unclipped) return false;
  // Comes last because it may read the whole image, while the checks above look at no pixels.
  return isOpaque(image.pixels());
}

std::shared_ptr<CGImage> CGContext::Impl::coverImage(CGImageAlphaInfo alpha) const {
  const int w = width(), h = height();
  if (coverX == 0 && coverY == 0 && cover->width() == w && cover->height() == h) return cover->withAlphaInfo(alpha);
  // The blank surface around it: clear, or black where the layout skips alpha. Each byte is
  // written once.
  const bool skipsAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  const uint8_t blankPixel[4] = {0, 0, 0, uint8_t(skipsAlpha ? 255 : 0)};
  auto out = reservedPixelBuffer(size_t(w) * h * 4);
  const auto addBlank = [&](size_t pixels) {
    if (!skipsAlpha) return out.resize(out.size() + pixels * 4);
    for (size_t i = 0; i < pixels; ++i) out.insert(out.end(), blankPixel, blankPixel + 4);
  };
  addBlank(size_t(coverY) * w);
  const uint8_t* row = cover->pixels().data();
  const size_t rowBytes = size_t(cover->width()) * 4;
  for (int y = 0; y < cover->height(); ++y, row += rowBytes) {
    // With a cover 2 wide at x 1 in a context 3 wide, a row is one blank pixel, two of the cover
    // and none after, 12 bytes in all.
    addBlank(size_t(coverX));
    out.insert(out.end(), row, row + rowBytes);
    addBlank(size_t(w - coverX - cover->width()));
  }
  addBlank(size_t(h - coverY - cover->height()) * w);
  return CGImage::withPixels(w, h, std::move(out), alpha);
}

namespace {
void roundedRectPath(cairo_t* cr, const CGRect& rect, double radius) {
  auto r = CGRectStandardize(rect);
  double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  // Standardizing made width and height non-negative, which `clamp` needs for its upper bound.
  // Half the shorter side keeps the corners from overlapping: radius 5 in a 10 by 4 rectangle
  // becomes 2.
  radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Without a new sub-path the first arc would be joined by a line to whatever point came before.
  // The straight sides need no calls, since cairo joins each arc to the end of the previous one.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The image as cairo's premultiplied native-endian ARGB; `data` must outlive the surface.
cairo_surface_t* cairoSurfaceOf(const CGImage& image, std::vector<uint8_t>& data) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width());
  data = newPixelBuffer(size_t(stride) * image.height());
  const uint8_t* pixels = image.pixels().data();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = &pixels[(size_t(y) * image.width() + x) * 4];
      *reinterpret_cast<uint32_t*>(&data[size_t(y) * stride + size_t(x) * 4]) = cairoPixelOf(p);
    }
  return cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), stride);
}

// The colour as the source of the next fill or stroke; a pattern's pixels live as long as
// this does.
class Source {
 public:
  Source(cairo_t* cr, const CGColor& c) : cr_(cr) {
    if (!c.pattern || c.pattern->width() <= 0 || c.pattern->height() <= 0) {
      cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
      return;
    }
    surface_ = cairoSurfaceOf(*c.pattern, data_);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface_);
    // User space to tile pixels, flipped as the platform draws images: a tile's top row lies
    // at its maximum y.
    const double s = c.patternScale > 0 ? c.patternScale : 1;
    cairo_matrix_t m;
    // A pattern matrix maps user space to the tile, not the other way. A tile 10 pixels high at
    // scale 2 is 5 units high: y 5 gives 0, its top row, and y 0 gives 10, its bottom edge.
    cairo_matrix_init(&m, s, 0, 0, -s, 0, c.pattern->height());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
  }
  ~Source() {
    // The surface is destroyed here, before the member `data_` frees the pixels under it. Where
    // the caller has already restored the state, the line below replaces the outer state's source,
    // so a draw must set its own and not rely on an earlier one.
    if (!surface_) return;
    cairo_set_source_rgba(cr_, 0, 0, 0, 0);  // nothing keeps reading the freed pixels
    cairo_surface_destroy(surface_);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

 private:
  cairo_t* cr_;
  std::vector<uint8_t> data_;
  cairo_surface_t* surface_ = nullptr;
};
}  // namespace

CGContext::CGContext(CGSize size, double scale) : impl_(std::make_unique<Impl>()), size_(size), scale_(scale) {
  // Sizes round to whole pixels, so 10.4 units at scale 2 make 21, and an empty size still gets a
  // surface of one pixel.
  int w = std::max(1, int(std::lround(size.width * scale))), h = std::max(1, int(std::lround(size.height * scale)));
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  impl_->cr = cairo_create(impl_->surface);
  impl_->scale = scale;
  cairo_scale(impl_->cr, scale, scale);
}

CGContext::CGContext(int width, int height, uint32_t bitmapInfo)
    : impl_(std::make_unique<Impl>()), size_(CGSizeMake(width, height)), bitmapInfo_(bitmapInfo) {
  const auto alpha = CGImageAlphaInfo(bitmapInfo & kCGBitmapAlphaInfoMask);
  const bool skip = alpha == CGImageAlphaInfo::NoneSkipFirst || alpha == CGImageAlphaInfo::NoneSkipLast;
  // A skipped alpha byte is an opaque destination: what is drawn lands over black.
  impl_->surface = cairo_image_surface_create(skip ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
  impl_->cr = cairo_create(impl_->surface);
  // The platform's bitmap contexts have the origin at the bottom left, y up.
  impl_->yUp = true;
  // User y 0 maps to device `height`, and y `height` to 0. One unit stays one pixel, so `scale`
  // keeps its default of 1.
  cairo_translate(impl_->cr, 0, height);
  cairo_scale(impl_->cr, 1, -1);
}

std::unique_ptr<CGContext> CGContext::bitmap(int width, int height, uint32_t bitmapInfo) {
  return std::unique_ptr<CGContext>(new CGContext(width, height, bitmapInfo));
}

CGContext::~CGContext() {
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

void CGContext::saveGState() {
  cairo_save(impl_->cr);
  // The shadow is no part of cairo's state, so a copy is pushed beside it. A cover is not saved
  // either: it is drawing, and stays after a restore.
  impl_->savedShadows.push_back(impl_->shadow);
}

void CGContext::restoreGState() {
  cairo_restore(impl_->cr);
  if (impl_->savedShadows.empty()) return;
  impl_->shadow = impl_->savedShadows.back();
  impl_->savedShadows.pop_back();
}

void CGContext::scaleCTM(double sx, double sy) { cairo_scale(impl_->cr, sx, sy); }

void CGContext::setShadowWithColor(CGSize offset, double blur, std::optional<CGColor> color) {
  // A fully transparent colour turns the shadow off, which spares `paint` the group and the blur.
  if (color && color->alpha <= 0) color.reset();
  impl_->shadow = {offset, std::max(0.0, blur), color};
}

// Fetching the context counts as drawing: the cover is written and the surface no longer blank.
// Fetch it again after drawing an image, or that image, held as a cover, may later be written over
// what was drawn with the old pointer.
cairo_t* CGContextAccess::cairo(CGContext& context) { return context.impl_->drawing(); }

// Runs `draw` directly or, with a shadow set, into a group, so that the shadow can be made from
// the finished shape and laid down beneath it. `draw` runs once, before this returns, so it may
// capture locals by reference.
void CGContextAccess::paint(CGContext& context, const std::function<void(cairo_t*)>& draw) {
  auto& impl = *context.impl_;
  cairo_t* cr = impl.drawing();
  // A shadow is composed under normal drawing only; the other modes draw straight.
  if (!impl.shadow.color || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return draw(cr);
  cairo_push_group(cr);
  draw(cr);
  cairo_pattern_t* drawing = cairo_pop_group(cr);
  // The drawing's coverage in device pixels, blurred, is the shadow's mask.
  const int w = cairo_image_surface_get_width(impl.surface), h = cairo_image_surface_get_height(impl.surface);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* m = cairo_create(mask);
  cairo_matrix_t userToGroup;
  cairo_pattern_get_matrix(drawing, &userToGroup);
  // The mask's user space is device pixels, so the group is painted with an identity matrix to
  // line up pixel for pixel. Its own matrix is put back afterwards for the final paint under the
  // current transform.
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_pattern_set_matrix(drawing, &identity);
  cairo_set_source(m, drawing);
  cairo_paint(m);
  cairo_destroy(m);
  cairo_pattern_set_matrix(drawing, &userToGroup);
  // The blur reads and writes the mask's bytes in place, hence the flush and the dirty mark around
  // it. A blur of 8 at scale 2 becomes a deviation of 8 device pixels.
  cairo_surface_flush(mask);
  // The platform's blur is about twice the deviation.
  blurCoverage(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
               impl.shadow.blur * impl.scale / 2);
  cairo_surface_mark_dirty(mask);
  const auto& c = *impl.shadow.color;
  const double dx = impl.shadow.offset.width * impl.scale;
  // Device y runs down, so a y-up offset changes sign: height -3 moves the shadow 3 pixels down.
  // Only the base scale applies; the current transform neither turns nor stretches the offset.
  const double dy = impl.shadow.offset.height * impl.scale * (impl.yUp ? -1 : 1);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  cairo_mask_surface(cr, mask, dx, dy);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
  cairo_set_source(cr, drawing);
  cairo_paint(cr);
  cairo_pattern_destroy(drawing);
}

void CGContext::concatCTM(const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(impl_->cr, &m);
}

void CGContext::setBlendMode(CGBlendMode mode) {
  // The operator is part of cairo's saved state. It also decides whether `paint` adds a shadow,
  // whether transparent paths are skipped and whether an image can become the cover.
  switch (mode) {
    case CGBlendMode::Copy: cairo_set_operator(impl_->cr, CAIRO_OPERATOR_SOURCE); break;
    // Cairo's destination-in also clears what lies outside the drawn shape (inside the clip);
    // the callers here draw over the whole area they keep.
    case CGBlendMode::DestinationIn: cairo_set_operator(impl_->cr, CAIRO_OPERATOR_DEST_IN); break;
    case CGBlendMode::Clear: cairo_set_operator(impl_->cr, CAIRO_OPERATOR_CLEAR); break;
    case CGBlendMode::Normal: cairo_set_operator(impl_->cr, CAIRO_OPERATOR_OVER); break;
  }
}

void CGContext::translateCTM(double tx, double ty) { cairo_translate(impl_->cr, tx, ty); }

void CGContext::clipToRect(const CGRect& rect, double cornerRadius) {
  // Cairo intersects the new shape with the clip already there, so clips only shrink until the
  // state is restored.
  roundedRectPath(impl_->cr, rect, cornerRadius);
  cairo_clip(impl_->cr);
}

CGRect CGContext::clipBoundingBox() const {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(impl_->cr, &x1, &y1, &x2, &y2);
  return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContext::fillRect(const CGRect& rect, const CGColor& color, double cornerRadius) {
  // Returning before `drawing` keeps an invisible fill from pushing a cover into the surface.
  if (color.alpha <= 0) return;
  cairo_t* cr = impl_->drawing();
  Source source(cr, color);
  roundedRectPath(cr, rect, cornerRadius);
  cairo_fill(cr);
}

void CGContext::strokeRect(const CGRect& rect, const CGColor& color, double lineWidth, double cornerRadius) {
  if (color.alpha <= 0 || lineWidth <= 0) return;
  // A line is centred on its path, so the path moves in by half the width to keep the stroke
  // inside `rect`: 10 by 10 with width 2 runs from 1 to 9 and paints 0 to 2 at the near edge. The
  // radius shrinks by the same half, so the outer corner keeps `cornerRadius`.
  auto inner = CGRectInset(rect, lineWidth / 2, lineWidth / 2);
  // A line too thick for the rectangle leaves no inside, so the whole is filled.
  if (CGRectIsNull(inner)) return fillRect(rect, color, cornerRadius);
  cairo_t* cr = impl_->drawing();
  Source source(cr, color);
  cairo_set_line_width(cr, lineWidth);
  roundedRectPath(cr, inner, std::max(0.0, cornerRadius - lineWidth / 2));
  cairo_stroke(cr);
}

namespace {
void addPath(cairo_t* cr, const CGPath& path) {
  cairo_new_path(cr);
  for (const auto& r : path.subpaths) roundedRectPath(cr, r.rect, r.cornerRadius);
  cairo_new_sub_path(cr);  // the figures do not start from a rectangle's corner
  for (const auto& e : path.elements) {
    const auto& p = e.points;
    switch (e.type) {
      case CGPathElement::Type::MoveTo: cairo_move_to(cr, p[0].x, p[0].y); break;
      case CGPathElement::Type::LineTo: cairo_line_to(cr, p[0].x, p[0].y); break;
      case CGPathElement::Type::CurveTo: cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
      case CGPathElement::Type::Arc: {
        // The platform's clockwise turns towards smaller angles; cairo's negative arc does.
        // A sweep of a whole turn or more is a full circle whichever way it turns, as on the
        // platform (cairo would fold it to nothing).
        const bool fullTurn = std::abs(e.endAngle - e.startAngle) >= 2 * M_PI;
        // For a clockwise sweep from 0 to 2π the end passed to cairo is -2π, one full turn below
        // the start.
        if (e.clockwise)
          cairo_arc_negative(cr, p[0].x, p[0].y, e.radius, e.startAngle, fullTurn ? e.startAngle - 2 * M_PI : e.endAngle);
        else
          cairo_arc(cr, p[0].x, p[0].y, e.radius, e.startAngle, fullTurn ? e.startAngle + 2 * M_PI : e.endAngle);
        break;
      }
      case CGPathElement::Type::Close: cairo_close_path(cr); break;
    }
  }
}

cairo_line_join_t cairoJoin(CGLineJoin join) {
  switch (join) {
    case CGLineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case CGLineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

cairo_line_cap_t cairoCap(CGLineCap cap) {
  switch (cap) {
    case CGLineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case CGLineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}
}  // namespace

void CGContext::clipToPath(const CGPath& path) {
  addPath(impl_->cr, path);
  // Overlapping figures all count as inside. The clip is fixed to the device at once, so later
  // transforms do not move it.
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(impl_->cr);
}

void CGContext::fillPath(const CGPath& path, const CGColor& color, bool evenOdd) {
  if ((color.alpha <= 0 && !impl_->clears()) || CGPathIsEmpty(path)) return;
  CGContextAccess::paint(*this, [&](cairo_t* cr) {
    cairo_save(cr);
    Source source(cr, color);
    addPath(cr, path);
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_restore(cr);
  });
}

void CGContext::strokePath(const CGPath& path, const CGColor& color, double lineWidth, CGLineCap cap) {
  if ((color.alpha <= 0 && !impl_->clears()) || lineWidth <= 0 || CGPathIsEmpty(path)) return;
  CGContextAccess::paint(*this, [&](cairo_t* cr) {
    cairo_save(cr);
    Source source(cr, color);
    addPath(cr, path);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, cairoJoin(path.lineJoin));
    cairo_set_line_cap(cr, cairoCap(cap));
    cairo_stroke(cr);
    cairo_restore(cr);
  });
}

void CGContext::drawLinearGradient(const CGRect& rect, const std::vector<CGColor>& colors,
                                   const std::vector<double>& locations, CGPoint start, CGPoint end) {
  if (colors.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  const bool given = locations.size() == colors.size();
  for (size_t i = 0; i < colors.size(); ++i) {
    // Locations count only when there is one for each colour; otherwise the colours are spread
    // evenly, three of them at 0, 0.5 and 1. A single colour sits at 0, which avoids dividing by
    // zero.
    const double at = given ? locations[i] : colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1);
    const auto& c = colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(at, 0.0, 1.0), c.red, c.green, c.blue, c.alpha);
  }
  // The end colours continue past `start` and `end`, so the rectangle is filled even where it
  // reaches beyond them.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  CGContextAccess::paint(*this, [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(cr);
    cairo_restore(cr);
  });
  cairo_pattern_destroy(pattern);
}

void CGContext::strokePath(const CGPath& path, const CGColor& color, double lineWidth, CGLineCap cap, double start,
                           double end) {
  start = std::clamp(start, 0.0, 1.0);
  end = std::clamp(end, 0.0, 1.0);
  if (start <= 0 && end >= 1) return strokePath(path, color, lineWidth, cap);
  if (end <= start || (color.alpha <= 0 && !impl_->clears()) || lineWidth <= 0 || CGPathIsEmpty(path)) return;
  CGContextAccess::paint(*this, [&](cairo_t* cr) {
    cairo_save(cr);
    addPath(cr, path);
    // The length of the longest figure, measured on its flattened form.
    double length = 0, figure = 0, x = 0, y = 0, fx = 0, fy = 0;
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    // An entry is a header followed by its points, and `length` counts both. A close has no point,
    // so `p` must not be read for it: it would be the next header or lie past the end.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
      const auto& h = flat->data[i].header;
      const auto* p = &flat->data[i + 1].point;
      if (h.type == CAIRO_PATH_MOVE_TO) {
        length = std::max(length, figure);
        figure = 0;
        x = fx = p->x;
        y = fy = p->y;
      } else if (h.type == CAIRO_PATH_LINE_TO) {
        figure += std::hypot(p->x - x, p->y - y);
        x = p->x;
        y = p->y;
      } else if (h.type == CAIRO_PATH_CLOSE_PATH) {
        figure += std::hypot(fx - x, fy - y);
        x = fx;
        y = fy;
      }
    }
    // A figure is compared when the next move begins; the last one has no move after it and is
    // compared here.
    length = std::max(length, figure);
    cairo_path_destroy(flat);
    if (length > 0) {
      // One dash from start to end: the pattern is longer than the figure, and the offset
      // puts its gap before `start`.
      const double on = (end - start) * length, period = 2 * length + 1;
      const double dashes[] = {on, period - on};
      cairo_set_dash(cr, dashes, 2, period - start * length);
      Source source(cr, color);
      cairo_set_line_width(cr, lineWidth);
      cairo_set_line_join(cr, cairoJoin(path.lineJoin));
      cairo_set_line_cap(cr, cairoCap(cap));
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  });
}

void CGContext::drawImage(const CGImage& image, const CGRect& rect) {
  if (image.width() <= 0 || image.height() <= 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
  cairo_matrix_t placed;  // image pixels to device pixels
  cairo_get_matrix(impl_->cr, &placed);
  cairo_matrix_translate(&placed, rect.origin.x, rect.origin.y);
  cairo_matrix_scale(&placed, rect.size.width / image.width(), rect.size.height / image.height());
  // Nothing is written to the surface on this path. A 2 by 2 image that `CGContextDrawImage`
  // places at x 1 in a bitmap context 2 high arrives with scale 1 and offset 1, 0, the two flips
  // having cancelled, and so qualifies.
  if (impl_->canCover(image, placed)) {
    impl_->cover = image.withAlphaInfo(image.alphaInfo());  // shares the pixels
    impl_->coverX = int(placed.x0), impl_->coverY = int(placed.y0);
    return;
  }
  // Declared ahead of the surface and kept to the end, since cairo reads these bytes in place.
  std::vector<uint8_t> data;
  cairo_surface_t* source = cairoSurfaceOf(image, data);
  cairo_t* cr = impl_->drawing();
  cairo_save(cr);
  // The clip bounds the paint, which would otherwise spread the padded edge pixels over everything
  // around. The padding keeps the edges of a scaled image from blending with transparent
  // surroundings.
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  cairo_translate(cr, rect.origin.x, rect.origin.y);
  cairo_scale(cr, rect.size.width / image.width(), rect.size.height / image.height());
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr),
                           interpolation_ == CGInterpolationQuality::None ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

void CGContext::drawText(const std::string& text, const CGRect& rect, const TextStyle& style) {
  if (text.empty() || style.color.alpha <= 0) return;
  cairo_t* cr = impl_->drawing();
  cairo_save(cr);
  // The width goes to the layout and the whole rectangle to the clip, so lines that run past the
  // bottom are cut off.
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  PangoLayout* layout = buildPangoLayout(cr, text, style, rect.size.width);
  Source source(cr, style.color);
  cairo_move_to(cr, rect.origin.x, rect.origin.y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
}

void CGContext::beginTransparencyLayer(double alpha) {
  impl_->layerAlphas.push_back(std::clamp(alpha, 0.0, 1.0));
  // `drawing` runs before the group opens, so an earlier cover lands beneath the layer; `canCover`
  // then refuses new ones until the layer ends.
  cairo_push_group(impl_->drawing());
}

void CGContext::endTransparencyLayer() {
  // An end without a beginning is ignored, because popping a group that was never pushed puts
  // cairo into an error state.
  if (impl_->layerAlphas.empty()) return;
  double alpha = impl_->layerAlphas.back();
  impl_->layerAlphas.pop_back();
  // The group is painted as one picture, so overlapping shapes in a half-transparent layer do not
  // show through each other. Popping also brings back cairo's state from before the layer.
  cairo_pop_group_to_source(impl_->cr);
  cairo_paint_with_alpha(impl_->cr, alpha);
}

namespace {
// The context's pixels as native-endian ARGB words, premultiplied (or opaque), top row first.
template <class Visit>
void forEachPixel(cairo_surface_t* surface, Visit visit) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t argb = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4);
      // The top byte of an RGB24 pixel is undefined, so it is read as 255. The index counts
      // pixels, without the stride's padding.
      visit(size_t(y) * w + x, opaque ? (argb | 0xff000000u) : argb);
    }
}
}  // namespace

std::shared_ptr<CGImage> CGContext::makeImage() const {
  const auto alpha = bitmapInfo_ ? CGImageAlphaInfo(*bitmapInfo_ & kCGBitmapAlphaInfoMask) : CGImageAlphaInfo::Last;
  // Reads the cover without writing it, so making an image does not end the sharing of its pixels.
  if (impl_->cover) return impl_->coverImage(alpha);
  const int w = cairo_image_surface_get_width(impl_->surface), h = cairo_image_surface_get_height(impl_->surface);
  auto out = newPixelBuffer(size_t(w) * h * 4);
  forEachPixel(impl_->surface, [&out](size_t i, uint32_t argb) {
    uint32_t a = argb >> 24;
    uint8_t* o = &out[i * 4];
    if (a == 255) {
      o[0] = uint8_t(argb >> 16), o[1] = uint8_t(argb >> 8), o[2] = uint8_t(argb), o[3] = 255;
      return;
    }
    // Undoes the premultiplying with rounding: 64 at alpha 128 gives (16320 + 64) / 128, which is
    // 128. At alpha 0 the colour is lost and becomes 0; the minimum holds back a component larger
    // than its alpha.
    auto un = [a](uint32_t c) { return uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
    o[0] = un((argb >> 16) & 0xff), o[1] = un((argb >> 8) & 0xff), o[2] = un(argb & 0xff), o[3] = uint8_t(a);
  });
  return CGImage::withPixels(w, h, std::move(out), alpha);
}

std::vector<uint8_t> CGContext::bitmapBytes() const {
  // Although the method is const, the cover is gone afterwards, and the next `makeImage` builds
  // its pixels from the surface.
  impl_->drawing();  // the cover into the surface, which is read below
  const int w = cairo_image_surface_get_width(impl_->surface), h = cairo_image_surface_get_height(impl_->surface);
  const uint32_t info = bitmapInfo_.value_or(uint32_t(CGImageAlphaInfo::PremultipliedFirst) | kCGBitmapByteOrder32Little);
  const auto alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
  const bool alphaFirst = alpha == CGImageAlphaInfo::PremultipliedFirst || alpha == CGImageAlphaInfo::NoneSkipFirst ||
                          alpha == CGImageAlphaInfo::First;
  const bool little = (info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
  auto out = newPixelBuffer(size_t(w) * h * 4);
  forEachPixel(impl_->surface, [&](size_t i, uint32_t argb) {
    // Rotating the word by one byte moves the alpha to the end: ARGB 80800000 becomes RGBA
    // 80000080. Little-endian order then stores the low byte first; any other order, the default
    // included, stores the high byte first.
    const uint32_t word = alphaFirst ? argb : (argb << 8) | (argb >> 24);  // ARGB or RGBA
    uint8_t* o = &out[i * 4];
    for (int b = 0; b < 4; ++b) o[little ? b : 3 - b] = uint8_t(word >> (8 * b));
  });
  return out;
}

bool CGContext::writePNG(const std::string& path) const {
  auto image = makeImage();
  auto png = image ? image->pngData() : std::vector<uint8_t>{};
  if (png.empty()) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  // An unopened file makes the write fail, so that too returns false.
  return bool(file);
}

void CGContextDrawImage(CGContext& context, const CGRect& rect, const CGImage& image) {
  context.saveGState();
  // Moves the origin to the rectangle's maximum y and turns y round, so the image's first row lies
  // there. In a y-up bitmap context this undoes the context's own flip, which is what lets an
  // unscaled image be kept as the cover.
  context.translateCTM(rect.origin.x, rect.origin.y + rect.size.height);
  context.concatCTM(CGAffineTransformMakeScale(1, -1));
  context.drawImage(image, CGRectMake(0, 0, rect.size.width, rect.size.height));
  context.restoreGState();
}
