/*
 * Turns the page's JSON dictionaries into the map's models: markers with their callouts and
 * labels, lines, polygons, circles and controls. Each parser wraps its dictionary in a Reader,
 * refuses it when a required key is missing, then converts field by field. Markers can also be
 * updated in place, so their fields follow a three-way rule: a given key is converted, a missing
 * one takes its default on a new record and is left alone on an old one. The shapes and controls
 * are built afresh on each call. A few helpers for padding, rectangles, images and coordinates
 * follow.
 */
#include "plugins/location/WXConvertVNMap.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/graphics/CGImageScaling.h"
#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXSDKInstance.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "plugins/location/VNCircleModel.h"
#include "plugins/location/VNMapControl.h"
#include "plugins/location/VNMapMarkerArena.h"
#include "plugins/location/VNMapMarkerModel.h"
#include "plugins/location/VNPolygonModel.h"
#include "plugins/location/VNPolylineModel.h"
#include "plugins/location/VNSafeCollections.h"

using json = nlohmann::json;

namespace {
// Reads of one page dictionary; "has" means the dictionary holds the key, null or not.
class Reader {
 public:
  // Both arguments are kept by reference, so the dictionary and the instance must outlive the
  // reader. It is meant for use within one parsing call.
  Reader(const json& dict, const WXConvertVNMap::Instance& instance) : dict_(dict), instance_(instance) {}

  bool has(const char* key) const { return dict_.is_object() && dict_.contains(key); }
  // There is no check here: reading a missing key from a const dictionary is undefined, so call
  // has() first. The same goes for number, text, colour and px, which read through this.
  const json& at(const char* key) const { return dict_[key]; }
  // A sub-dictionary, through the safe read; null when absent or not a dictionary.
  const json* dictionary(const char* key) const {
    return has(key) && dict_[key].is_object() ? &dict_[key] : nullptr;
  }

  double number(const char* key) const { return WXConvert::CGFloat(at(key)); }
  // Unlike has() followed by number(), this treats a null like a missing key, so both give the
  // fallback.
  double safeNumber(const char* key, double fallback) const {
    const json* v = vn_safeFindObjectForKey(dict_, key);
    return v ? WXConvert::CGFloat(*v) : fallback;
  }
  float safeFloat(const char* key, float fallback) const {
    const json* v = vn_safeFindObjectForKey(dict_, key);
    return v ? static_cast<float>(WXConvert::CGFloat(*v)) : fallback;
  }
  std::optional<std::string> text(const char* key) const { return WXConvert::NSString(at(key)); }
  std::optional<UIColor> colour(const char* key) const { return WXConvert::UIColor(at(key)); }
  // A length depends on the page instance's scale factor and viewport width. Without an instance
  // the factor is 1 and the default viewport width applies.
  double px(const char* key) const {
    const double factor = instance_ ? instance_->pixelScaleFactor() : 1;
    const double viewport = instance_ ? instance_->viewportWidth() : WXSDKInstance::kDefaultViewportWidth;
    return WXConvert::WXPixelType(at(key), factor, viewport);
  }
  // Drops the fraction towards zero, so 2.7 gives 2 and -2.7 gives -2. NaN and infinity become 0,
  // because casting them to an integer is undefined.
  int64_t truncated(double value) const { return std::isfinite(value) ? static_cast<int64_t>(std::trunc(value)) : 0; }
  // 0 left, 2 right, 1 for anything else, read from the value as text.
  int64_t alignment(const char* key) const {
    // The comparison is exact, so "LEFT" gives 1, and so does a value that has no text form.
    auto t = text(key);
    return t == "left" ? 0 : t == "right" ? 2 : 1;
  }

  // Sets `field` from `key` through `convert` when the key is there, else to `fallback` when
  // the record is new, else leaves it.
  template <class T, class F>
  void update(T& field, const char* key, bool isNew, T fallback, F convert) const {
    // A key holding null still counts as given, so it goes through convert and not to the
    // fallback. The field and the fallback share the type T, so callers must spell the fallback's
    // type out exactly, as with int64_t{0} or an explicit optional, or the call does not compile.
    if (has(key)) field = convert(key);
    else if (isNew) field = fallback;
  }

  const json& dict() const { return dict_; }

 private:
  const json& dict_;
  const WXConvertVNMap::Instance& instance_;
};

// With isNew set this fills in the defaults too; otherwise it touches only the fields the page
// sent. Border width and anchors are scaled as page lengths, while font size, radius and padding
// are taken as plain numbers.
void updateCallout(VNMapCalloutModel& c, const Reader& r, bool isNew) {
  r.update(c.content, "content", isNew, std::string(), [&](const char* k) { return r.text(k).value_or(""); });
  r.update(c.color, "color", isNew, std::optional<UIColor>(UIColor::blackColor()), [&](const char* k) { return r.colour(k); });
  r.update(c.fontSize, "fontSize", isNew, 14.0, [&](const char* k) { return r.number(k); });
  r.update(c.borderRadius, "borderRadius", isNew, 0.0, [&](const char* k) { return r.number(k); });
  r.update(c.borderWidth, "borderWidth", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(c.borderColor, "borderColor", isNew, std::optional<UIColor>(UIColor::whiteColor()),
           [&](const char* k) { return r.colour(k); });
  r.update(c.bgColor, "bgColor", isNew, std::optional<UIColor>(UIColor::whiteColor()), [&](const char* k) { return r.colour(k); });
  r.update(c.padding, "padding", isNew, 0.0, [&](const char* k) { return r.number(k); });
  // The default applies only when the key is missing from a new callout. A value that cannot be
  // read as text gives an empty string, not "BYCLICK".
  r.update(c.display, "display", isNew, std::string("BYCLICK"), [&](const char* k) { return r.text(k).value_or(""); });
  // The anchor is scaled first and cut to a whole number after, so a scaled 10.9 is stored as 10.
  r.update(c.anchorX, "anchorX", isNew, int64_t{0}, [&](const char* k) { return r.truncated(r.px(k)); });
  r.update(c.anchorY, "anchorY", isNew, int64_t{0}, [&](const char* k) { return r.truncated(r.px(k)); });
  r.update(c.textAlign, "textAlign", isNew, int64_t{1}, [&](const char* k) { return r.alignment(k); });
}

void updateCustomCallout(VNMapCustomCalloutModel& c, const Reader& r, bool isNew) {
  r.update(c.display, "display", isNew, std::string("BYCLICK"), [&](const char* k) { return r.text(k).value_or(""); });
  r.update(c.anchorX, "anchorX", isNew, int64_t{0}, [&](const char* k) { return r.truncated(r.px(k)); });
  r.update(c.anchorY, "anchorY", isNew, int64_t{0}, [&](const char* k) { return r.truncated(r.px(k)); });
}

// The label's rules differ from the callout's: radius and padding are scaled as page lengths, the
// anchors keep their fractions, and the default border and background are clear, not white.
void updateLabel(VNMapLabelModel& l, const Reader& r, bool isNew) {
  r.update(l.content, "content", isNew, std::string(), [&](const char* k) { return r.text(k).value_or(""); });
  r.update(l.color, "color", isNew, std::optional<UIColor>(UIColor::blackColor()), [&](const char* k) { return r.colour(k); });
  r.update(l.fontSize, "fontSize", isNew, 16.0, [&](const char* k) { return r.number(k); });
  r.update(l.anchorX, "anchorX", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(l.anchorY, "anchorY", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(l.borderWidth, "borderWidth", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(l.borderColor, "borderColor", isNew, std::optional<UIColor>(UIColor::clearColor()),
           [&](const char* k) { return r.colour(k); });
  r.update(l.borderRadius, "borderRadius", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(l.bgColor, "bgColor", isNew, std::optional<UIColor>(UIColor::clearColor()), [&](const char* k) { return r.colour(k); });
  r.update(l.padding, "padding", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(l.textAlign, "textAlign", isNew, int64_t{1}, [&](const char* k) { return r.alignment(k); });
  // Size and alpha fall back on every update, not only for a new label.
  l.width = r.has("width") ? r.number("width") : 0;
  l.height = r.has("height") ? r.number("height") : 0;
  // An update that sends only new content therefore returns a label from alpha 0.5 to 1, so the
  // page has to repeat these three each time.
  l.alpha = r.has("alpha") ? r.number("alpha") : 1;
}
}  // namespace

// With no old marker to fall back on, a dictionary lacking either coordinate gives null.
std::shared_ptr<VNMapMarkerModel> WXConvertVNMap::Marker(const json& marker, const Instance& pixelScaleFactor) {
  return parseMarker(marker, nullptr, pixelScaleFactor);
}

// The given marker is changed in place and returned, so whoever shares it sees the new values. A
// null marker makes this a plain creation.
std::shared_ptr<VNMapMarkerModel> WXConvertVNMap::updateMarker(const std::shared_ptr<VNMapMarkerModel>& marker,
                                                               const json& info, const Instance& pixelScaleFactor) {
  return parseMarker(info, marker, pixelScaleFactor);
}

std::shared_ptr<VNMapMarkerModel> WXConvertVNMap::parseMarker(const json& marker,
                                                              const std::shared_ptr<VNMapMarkerModel>& oldMarker,
                                                              const Instance& pixelScaleFactor,
                                                              const std::shared_ptr<VNMapMarkerArena>& arena) {
  const Reader r(marker, pixelScaleFactor);
  // An update must repeat both coordinates: without them the old marker comes back unchanged, even
  // if other fields were sent.
  if (!r.has("longitude") || !r.has("latitude")) return oldMarker;
  const bool isNew = !oldMarker;
  auto m = oldMarker ? oldMarker : VNMapMarkerArena::make<VNMapMarkerModel>(arena);
  // A coordinate that is present but null passes the check above and becomes 0 here.
  m->coordinate = CLLocationCoordinate2DLongitude(r.safeNumber("longitude", 0), r.safeNumber("latitude", 0));
  // The id does not follow the update rule: leaving it out resets it to 0 on an old marker as
  // well.
  m->_id = r.has("id") ? WXConvert::NSInteger(r.at("id")) : 0;
  // The title is replaced only by a value that reads as text. Contrast iconPath and ariaLabel
  // below, where such a failed read clears the field.
  if (r.has("title"))
    if (auto title = r.text("title")) m->title = title;
  r.update(m->alpha, "alpha", isNew, 1.0, [&](const char* k) { return r.number(k); });
  r.update(m->zIndex, "zIndex", isNew, int64_t{0}, [&](const char* k) { return r.truncated(r.number(k)); });
  r.update(m->rotate, "rotate", isNew, int64_t{0}, [&](const char* k) { return WXConvert::NSInteger(r.at(k)); });
  r.update(m->width, "width", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(m->height, "height", isNew, 0.0, [&](const char* k) { return r.px(k); });
  r.update(m->iconPath, "iconPath", isNew, std::optional<std::string>(), [&](const char* k) { return r.text(k); });
  r.update(m->ariaLabel, "ariaLabel", isNew, std::optional<std::string>(), [&](const char* k) { return r.text(k); });
  r.update(m->joinCluster, "joinCluster", isNew, false, [&](const char* k) { return WXConvert::BOOL(r.at(k)); });
  // An anchor dictionary replaces both parts at once: {"x": 0.2} on an old marker also sets y back
  // to 1.0. Without a dictionary the anchor stays as it was.
  if (const json* anchor = vn_safeFindObjectForKey(marker, "anchor"); anchor && anchor->is_object()) {
    const Reader a(*anchor, pixelScaleFactor);
    m->anchor = CGPoint{a.safeFloat("x", 0.5f), a.safeFloat("y", 1.0f)};
  }
  // A custom callout takes precedence, and a plain one sent along with it is ignored. If
  // customCallout is null or not a dictionary, the plain one is read. Neither branch removes a
  // callout of the other kind that an old marker already has.
  if (const json* custom = r.dictionary("customCallout")) {
    // Whether the sub-record is new is noted before it is made, since afterwards the pointer is
    // set and the defaults would be skipped. It is judged apart from the marker: an old marker
    // getting its first callout still needs every default. The callout and label below do the
    // same.
    const bool fresh = !m->customCallout;
    if (fresh) m->customCallout = std::make_shared<VNMapCustomCalloutModel>();
    updateCustomCallout(*m->customCallout, Reader(*custom, pixelScaleFactor), fresh);
  } else if (const json* callout = r.dictionary("callout")) {
    const bool fresh = !m->callout;
    if (fresh) m->callout = std::make_shared<VNMapCalloutModel>();
    updateCallout(*m->callout, Reader(*callout, pixelScaleFactor), fresh);
  }
  // The label is read independently of the callouts, so a marker can carry both.
  if (const json* label = r.dictionary("label")) {
    const bool fresh = !m->labelModel;
    if (fresh) m->labelModel = std::make_shared<VNMapLabelModel>();
    updateLabel(*m->labelModel, Reader(*label, pixelScaleFactor), fresh);
  }
  return m;
}

std::shared_ptr<VNPolylineModel> WXConvertVNMap::Polyline(const json& polyline, const Instance& pixelScaleFactor) {
  const Reader r(polyline, pixelScaleFactor);
  // An empty points list passes; only a missing one or a value that is not a list yields null.
  if (!r.has("points") || !r.at("points").is_array()) return nullptr;
  auto p = std::make_shared<VNPolylineModel>();
  // The points are copied as raw JSON, with no check of the entries, so whoever reads them later
  // has to handle malformed ones.
  p->points = r.at("points");
  // From here on a missing key leaves the model's own initial value. A present null is not
  // filtered out: fields stored as JSON receive it as it is.
  if (r.has("colorList")) p->_colorList = r.at("colorList");
  if (r.has("color")) p->color = r.text("color");
  if (r.has("width")) p->width = r.px("width");
  if (r.has("dottedLine")) p->dottedLine = WXConvert::BOOL(r.at("dottedLine"));
  if (r.has("arrowLine")) p->arrowLine = WXConvert::BOOL(r.at("arrowLine"));
  if (r.has("arrowIconPath")) p->arrowIconPath = r.at("arrowIconPath");
  if (r.has("borderColor")) p->borderColor = r.at("borderColor");
  if (r.has("borderWidth")) p->borderWidth = r.px("borderWidth");
  if (r.has("level")) p->level = r.text("level");
  return p;
}

std::shared_ptr<VNPolygonModel> WXConvertVNMap::Polygon(const json& polygon, const Instance& pixelScaleFactor) {
  const Reader r(polygon, pixelScaleFactor);
  // The same rule as for a line: no list, no polygon, while an empty list is accepted.
  if (!r.has("points") || !r.at("points").is_array()) return nullptr;
  auto p = std::make_shared<VNPolygonModel>();
  p->points = r.at("points");
  if (r.has("fillColor")) p->fillColor = r.at("fillColor");
  if (r.has("strokeWidth")) p->strokeWidth = r.px("strokeWidth");
  if (r.has("strokeColor")) p->strokeColor = r.at("strokeColor");
  // The page may send a fraction; 2.9 is stored as 2, and a value that is not finite as 0.
  if (r.has("zIndex")) p->zIndex = r.truncated(r.number("zIndex"));
  if (r.has("level")) p->level = r.text("level");
  return p;
}

std::shared_ptr<VNCircleModel> WXConvertVNMap::Circle(const json& circle, const Instance& pixelScaleFactor) {
  const Reader r(circle, pixelScaleFactor);
  // Only the presence of the two keys is required. A null one is then read as 0, as for markers.
  if (!r.has("longitude") || !r.has("latitude")) return nullptr;
  auto c = std::make_shared<VNCircleModel>();
  c->coord = CLLocationCoordinate2DLongitude(r.safeNumber("longitude", 0), r.safeNumber("latitude", 0));
  // The radius is taken as a plain number, not scaled to the screen like the stroke width next to
  // it.
  if (r.has("radius")) c->radius = r.number("radius");
  if (r.has("strokeWidth")) c->strokeWidth = r.px("strokeWidth");
  if (r.has("color")) c->color = r.at("color");
  if (r.has("fillColor")) c->fillColor = r.at("fillColor");
  if (r.has("level")) c->level = r.text("level");
  return c;
}

std::shared_ptr<VNMapControl> WXConvertVNMap::Control(const json& control, const Instance& pixelScaleFactor) {
  const Reader r(control, pixelScaleFactor);
  // Only the keys are checked. A position that is not a dictionary still gives a control, whose
  // position keeps its initial values.
  if (!r.has("position") || !r.has("iconPath")) return nullptr;
  auto c = std::make_shared<VNMapControl>();
  c->_id = r.has("id") ? WXConvert::NSInteger(r.at("id")) : 0;
  c->iconPath = r.at("iconPath");
  c->clickable = r.has("clickable") && WXConvert::BOOL(r.at("clickable"));
  // Made before the dictionary is looked at, so a returned control's position is never null.
  c->position = std::make_shared<VNMapPosition>();
  if (const json* position = r.dictionary("position")) {
    const Reader p(*position, pixelScaleFactor);
    if (p.has("left")) c->position->left = p.px("left");
    if (p.has("top")) c->position->top = p.px("top");
    if (p.has("width")) c->position->width = p.px("width");
    if (p.has("height")) c->position->height = p.px("height");
  }
  return c;
}

UIEdgeInsets WXConvertVNMap::Padding(const json& padding) {
  // Missing, null and out-of-range entries count as 0, so [10, 20] gives a top of 10, a left of 20
  // and 0 for the rest, and a value that is no list gives no padding. The numbers pass through
  // float, so 0.1 comes out slightly off its double value.
  auto at = [&](size_t i) {
    auto v = vn_safeObjectForKey(padding, i);
    return v ? static_cast<double>(static_cast<float>(WXConvert::CGFloat(*v))) : 0.0;
  };
  return UIEdgeInsets{at(0), at(1), at(2), at(3)};
}

// Gives the shift that brings inner inside inRect, zero on an axis where it already fits. With an
// outer span of 0 to 100, an inner one of -10 to 40 needs +10 and one of 80 to 130 needs -30. The
// sums are done in float.
CGPoint WXConvertVNMap::offsetToContainRect(const CGRect& inner, const CGRect& inRect) {
  auto f = [](double v) { return static_cast<float>(v); };
  const float innerMinX = f(inner.origin.x), innerMinY = f(inner.origin.y);
  const float innerMaxX = innerMinX + f(inner.size.width), innerMaxY = innerMinY + f(inner.size.height);
  const float outerMinX = f(inRect.origin.x), outerMinY = f(inRect.origin.y);
  const float outerMaxX = outerMinX + f(inRect.size.width), outerMaxY = outerMinY + f(inRect.size.height);
  const float left = std::max(outerMinX - innerMinX, 0.0f);
  const float right = std::min(outerMaxX - innerMaxX, 0.0f);
  const float top = std::max(outerMinY - innerMinY, 0.0f);
  const float bottom = std::min(outerMaxY - innerMaxY, 0.0f);
  // Both sides of an axis are non-zero only when inner is larger than inRect. Then the right edge
  // wins horizontally and the top vertically: a span of -10 to 120 against 0 to 100 gives -20 in x
  // but +10 in y.
  return CGPoint{right != 0 ? right : left, top != 0 ? top : bottom};
}

std::shared_ptr<UIImage> WXConvertVNMap::resizeWithImage(const std::shared_ptr<UIImage>& image, CGSize scaleSize) {
  // A missing image or an empty target size gives null, as does a failure in the steps below, so
  // callers must check the result.
  if (!image || scaleSize.width <= 0 || scaleSize.height <= 0) return nullptr;
  auto upright = image->uprightCGImage();
  if (!upright) return nullptr;
  const double scale = UIScreen::mainScreen().scale();
  // The size is in points and the bitmap in pixels: 20 points at scale 3 make 60 pixels, and
  // passing the same scale to the image below brings its size back to 20 points. The minimum of 1
  // keeps a tiny size from rounding to an empty bitmap.
  const int width = std::max(1, static_cast<int>(std::lround(scaleSize.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(scaleSize.height * scale)));
  auto scaled = CGImageCreateScaled(*upright, width, height);
  return scaled ? UIImage::imageWithCGImage(scaled, scale) : nullptr;
}

// The arguments come longitude first but the struct holds latitude first, so the swap happens
// here: (116.4, 39.9) becomes {39.9, 116.4}.
CLLocationCoordinate2D WXConvertVNMap::CLLocationCoordinate2DLongitude(double longitude, double latitude) {
  return CLLocationCoordinate2D{latitude, longitude};
}

// The comparison is exact, with no tolerance, so the smallest difference counts and a coordinate
// containing NaN does not even equal itself.
bool WXConvertVNMap::CLLocationCoordinateEqualToCoordinate(const CLLocationCoordinate2D& a,
                                                           const CLLocationCoordinate2D& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

// The keys are those the marker and circle parsers read, so a point given to the page can be sent
// back as it is.
json WXConvertVNMap::pointOfCoordinate(CLLocationCoordinate2D coordinate) {
  return {{"latitude", coordinate.latitude}, {"longitude", coordinate.longitude}};
}
