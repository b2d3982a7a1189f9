// The map controller's shapes, their renderers and the ground overlays.
#include <cmath>
#include <cstdlib>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/kits/mapservice/MapServiceCircleRenderer.h"
#include "platform/kits/mapservice/MapServiceGroundOverlayRenderer.h"
#include "platform/kits/mapservice/MapServiceImages.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServiceMultiColoredPolylineRenderer.h"
#include "platform/kits/mapservice/MapServicePolygonRenderer.h"
#include "platform/pageengine/VNZeliCallbackUtility.h"
#include "platform/pageengine/WXConvert.h"
#include "platform/pageengine/WXImgLoaderProtocol.h"
#include "platform/ui/UIImage.h"
#include "plugins/location/VNAMapCircle.h"
#include "plugins/location/VNAMapGroundOverlay.h"
#include "plugins/location/VNAMapPolygon.h"
#include "plugins/location/VNAMapPolyline.h"
#include "plugins/location/VNAnnotationView.h"
#include "plugins/location/VNCircleModel.h"
#include "plugins/location/VNMap.h"
#include "plugins/location/VNPolygonModel.h"
#include "plugins/location/VNPolylineModel.h"
#include "plugins/location/VNSafeCollections.h"
#include "plugins/location/WXConvertVNMap.h"

using json = nlohmann::json;

namespace {
// Used for lines and outlines when the page's colour is missing or does not read.
const UIColor kDefaultStrokeColor = UIColor::colorWithRed(0.3, 0.63, 0.89, 0.8);
const UIColor kDefaultFillColor = UIColor::colorWithRed(0.77, 0.88, 0.94, 0.8);

// One coordinate per entry; an entry that is no point repeats its neighbour, so the line does
// not jump to the origin.
std::vector<CLLocationCoordinate2D> coordinatesOf(const json& points) {
  // Two passes are needed because a bad entry at the start has no earlier neighbour and borrows
  // the first good point instead. With A and B good, the list bad, A, bad, B becomes A, A, A, B.
  // When no entry is good, each becomes 0, 0. The result has as many points as the input.
  std::vector<CLLocationCoordinate2D> out;
  std::optional<CLLocationCoordinate2D> first;
  for (const auto& p : points)
    if (auto c = VNMap::coordinateOfPoint(p); c && !first) first = c;
  for (const auto& p : points) {
    auto c = VNMap::coordinateOfPoint(p);
    out.push_back(c ? *c : out.empty() ? first.value_or(CLLocationCoordinate2D{0, 0}) : out.back());
  }
  return out;
}

// A missing level compares unequal to the text, so it is treated like an unknown one and the shape
// goes above the labels.
int64_t levelOf(const std::optional<std::string>& level) {
  return level == "abovebuildings" ? MapServiceOverlayLevelAboveRoads : MapServiceOverlayLevelAboveLabels;
}

UIColor colourOr(const json& value, const UIColor& fallback) { return WXConvert::UIColor(value).value_or(fallback); }

// A number, a boolean, or a text that reads as a number; none for anything else.
std::optional<double> readNumber(const json& value) {
  // Booleans are let through to the converter along with numbers; null, arrays and objects fall to
  // the string test below and give none.
  if (value.is_number() || value.is_boolean()) return WXConvert::CGFloat(value);
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan" and turns "1e999" into infinity; none of these is a place
  // on the map. Text after a number is ignored, so "39.9N" reads as 39.9.
  if (end == text.c_str() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// A corner {"latitude", "longitude"} whose both numbers read.
std::optional<CLLocationCoordinate2D> cornerOf(const json& bounds, const char* key) {
  // bounds and key are checked before the const lookups, which need the key to exist. A null
  // bounds, as groundOverlay passes when the page gave none, ends here.
  if (!bounds.is_object() || !bounds.contains(key) || !bounds[key].is_object()) return std::nullopt;
  const json& c = bounds[key];
  auto lat = c.contains("latitude") ? readNumber(c["latitude"]) : std::nullopt;
  auto lng = c.contains("longitude") ? readNumber(c["longitude"]) : std::nullopt;
  if (!lat || !lng) return std::nullopt;
  // The longitude goes first in this call, although the latitude is read first above; swapped
  // arguments would still compile.
  return WXConvertVNMap::CLLocationCoordinate2DLongitude(*lng, *lat);
}

// The map must be given the list before it is cleared, since the list says which overlays to
// remove. Without a map the list is still emptied.
void leaveMap(MapServiceMapView* map, std::vector<std::shared_ptr<MapServiceOverlay>>& list) {
  if (map) map->removeOverlays(list);
  list.clear();
}
}  // namespace

// Replaces the lines of the previous call instead of adding to them, so an empty list removes
// them. An item that does not convert is skipped and the rest are still drawn. The model travels
// with its line, and rendererForOverlay reads it back when the line needs a renderer.
void VNMap::addPolyline(const json& polylines) {
  leaveMap(mapView_.get(), polylines_);
  auto instance = weexInstance();
  for (const auto& item : polylines) {
    auto model = WXConvertVNMap::Polyline(item, instance);
    if (!model) continue;
    const auto coordinates = coordinatesOf(model->points);
    std::shared_ptr<VNAMapPolyline> line;
    if (model->_colorList.is_array() && !model->_colorList.empty()) {
      std::vector<UIColor> colours;
      // A colour that does not read becomes the default instead of being dropped, so the colours
      // after it keep their places in the list.
      for (const auto& c : model->_colorList) colours.push_back(colourOr(c, kDefaultStrokeColor));
      // Gives the line one index for each point, so 4 points give 0, 1, 2, 3. The number follows
      // the points, not the colours.
      std::vector<int64_t> indexes;
      for (size_t i = 0; i < coordinates.size(); ++i) indexes.push_back(static_cast<int64_t>(i));
      line = std::make_shared<VNAMapPolyline>(coordinates, indexes);
      model->colorList = std::move(colours);
      // The list takes the place of the single colour. If an arrow icon later rules out the
      // multicoloured renderer, the line is therefore drawn in the default stroke colour.
      model->color.reset();
    } else {
      line = std::make_shared<VNAMapPolyline>(coordinates, std::vector<int64_t>{});
    }
    // The raw list is dropped once it has been read; the renderer looks at the converted
    // colorList.
    model->_colorList = nullptr;
    // The model is attached before the line goes to the map, because rendererForOverlay returns
    // null for a line without one.
    line->setPolylineModel(model);
    polylines_.push_back(line);
    if (mapView_) mapView_->addOverlay(line, levelOf(model->level));
  }
}

// Works like addPolyline, on its own list, so replacing the polygons leaves lines and circles
// alone. The colours stay in the model as the page gave them and are read when the renderer is
// made.
void VNMap::addPolygon(const json& polygons) {
  leaveMap(mapView_.get(), polygons_);
  auto instance = weexInstance();
  for (const auto& item : polygons) {
    auto model = WXConvertVNMap::Polygon(item, instance);
    if (!model) continue;
    auto polygon = std::make_shared<VNAMapPolygon>(coordinatesOf(model->points));
    polygon->setPolygonModel(model);
    polygons_.push_back(polygon);
    if (mapView_) mapView_->addOverlay(polygon, levelOf(model->level));
  }
}

// Replaces the earlier circles in the same way. The centre and radius come ready from the model,
// so no point list has to be repaired here.
void VNMap::addCircle(const json& circles) {
  leaveMap(mapView_.get(), circles_);
  auto instance = weexInstance();
  for (const auto& item : circles) {
    auto model = WXConvertVNMap::Circle(item, instance);
    if (!model) continue;
    auto circle = std::make_shared<VNAMapCircle>(model->coord, model->radius);
    circle->setCircleModel(model);
    circles_.push_back(circle);
    if (mapView_) mapView_->addOverlay(circle, levelOf(model->level));
  }
}

// Finds the overlay's type by trying casts in turn and dresses a matching renderer from the model
// attached to the shape. A type not tried here gives null, as does a line without a model. A
// polygon or circle without a model still gets a renderer, with its colours and width left as
// created.
std::shared_ptr<MapServiceOverlayRenderer> VNMap::rendererForOverlay(MapServiceMapView&,
                                                                     const std::shared_ptr<MapServiceOverlay>& overlay) {
  if (auto line = std::dynamic_pointer_cast<VNAMapPolyline>(overlay)) {
    auto model = line->polylineModel();
    if (!model) return nullptr;
    const auto path = WXConvert::NSString(model->arrowIconPath);
    // An icon counts when arrows are on and the path is a text that is not empty. With arrows on
    // and an empty path, the line gets the built-in texture instead.
    const bool arrowIcon = model->arrowLine && model->arrowIconPath.is_string() && path && !path->empty();
    std::shared_ptr<MapServicePolylineRenderer> renderer;
    std::shared_ptr<MapServiceMultiColoredPolylineRenderer> multi;
    // Both pointers share one object: renderer for the settings common to the two kinds, multi for
    // the colour list. An arrow icon wins over a colour list, so multi then stays null and the
    // plain renderer is used.
    if (!model->colorList.empty() && !arrowIcon) renderer = multi = MapServiceMultiColoredPolylineRenderer::initWithMultiPolyline(line);
    else renderer = MapServicePolylineRenderer::initWithPolyline(line);
    renderer->setLineJoinType(MapServiceLineJoinRound);
    renderer->setLineCapType(MapServiceLineCapButt);
    renderer->setLineWidth(model->width);
    renderer->setLineDashType(model->dottedLine ? MapServiceLineDashTypeSquare : MapServiceLineDashTypeNone);
    if (model->arrowLine) {
      auto loader = VNAnnotationView::imageLoader();
      if (arrowIcon && loader) {
        // The download may finish after the line has been removed. The weak pointer keeps it from
        // holding the renderer alive, and the callback then does nothing.
        std::weak_ptr<MapServicePolylineRenderer> weak = renderer;
        imageOperation_ = loader->downloadImageWithURL(
            *path, CGRectZero, nullptr, [weak](std::shared_ptr<UIImage> image, std::optional<NSError> error, bool) {
              auto renderer = weak.lock();
              if (!renderer) return;
              std::shared_ptr<UIImage> texture;
              // The icon is turned by half a circle at its own scale before it is laid along the
              // line.
              if (image && !error) texture = imageRotatedByDegrees(*image, 180, false, image->scale());
              // A failed download or an empty image falls back to the built-in texture, so the
              // line still shows arrows.
              renderer->setStrokeImage(texture ? texture : MapServiceImages::imageNamed("traffic_texture_blue"));
              // The renderer was returned long before this callback may run, so it has to be told
              // that its texture changed.
              renderer->setNeedsUpdate();
            });
      } else {
        // Needs no download: this branch serves a line with no usable icon, and one whose icon
        // cannot be fetched because there is no image loader.
        renderer->setStrokeImage(MapServiceImages::imageNamed("traffic_texture_blue"));
      }
    }
    if (multi && !model->colorList.empty()) {
      multi->setStrokeColors(model->colorList);
      multi->setGradient(true);
    } else {
      // The default serves twice here: for a model with no colour, and through colourOr for a
      // colour that does not read.
      renderer->setStrokeColor(model->color ? colourOr(*model->color, kDefaultStrokeColor) : kDefaultStrokeColor);
    }
    return renderer;
  }
  if (auto polygon = std::dynamic_pointer_cast<VNAMapPolygon>(overlay)) {
    auto model = polygon->polygonModel();
    auto renderer = MapServicePolygonRenderer::initWithPolygon(polygon);
    if (model) {
      renderer->setLineWidth(model->strokeWidth);
      renderer->setStrokeColor(colourOr(model->strokeColor, kDefaultStrokeColor));
      renderer->setFillColor(colourOr(model->fillColor, kDefaultFillColor));
    }
    return renderer;
  }
  // The circle around the user's position carries no page model, so its look is fixed: a grey edge
  // of width 2 and red at 30 percent opacity.
  if (auto accuracy = std::dynamic_pointer_cast<MapServiceUserLocationAccuracyCircle>(overlay)) {
    auto renderer = MapServiceCircleRenderer::initWithCircle(accuracy);
    renderer->setLineWidth(2);
    renderer->setStrokeColor(UIColor::lightGrayColor());
    renderer->setFillColor(UIColor::colorWithRed(1, 0, 0, 0.3));
    return renderer;
  }
  if (auto circle = std::dynamic_pointer_cast<VNAMapCircle>(overlay)) {
    auto model = circle->circleModel();
    auto renderer = MapServiceCircleRenderer::initWithCircle(circle);
    if (model) {
      renderer->setLineWidth(model->strokeWidth);
      renderer->setStrokeColor(colourOr(model->color, kDefaultStrokeColor));
      renderer->setFillColor(colourOr(model->fillColor, kDefaultFillColor));
    }
    return renderer;
  }
  // Nothing is set on this renderer here: the corners, image, opacity and visibility were put on
  // the overlay itself by groundOverlay.
  if (auto ground = std::dynamic_pointer_cast<VNAMapGroundOverlay>(overlay))
    return MapServiceGroundOverlayRenderer::initWithGroundOverlay(ground);
  return nullptr;
}

// ---- ground overlays -------------------------------------------------------------------------

std::shared_ptr<VNAMapGroundOverlay> VNMap::_findGroundOverlayById(const std::string& id) const {
  // Ground overlays have no list of their own in this code, unlike the lines, polygons and
  // circles; the map's overlays are searched and other types are passed over. The first match is
  // returned, or null when there is no match or no map.
  if (!mapView_) return nullptr;
  for (const auto& o : mapView_->overlays())
    if (auto g = std::dynamic_pointer_cast<VNAMapGroundOverlay>(o); g && g->_id() == id) return g;
  return nullptr;
}

// Adding and updating take the same path, and the id decides: adding an id that is on the map
// changes that overlay, and updating an unknown id creates one.
void VNMap::addGroundOverlay(const json& info, Block block) { groundOverlay(info, std::move(block)); }
void VNMap::updateGroundOverlay(const json& info, Block block) { groundOverlay(info, std::move(block)); }

// Checks the options, loads the image, then changes or creates the overlay. The answer tells how
// far it got: -1 for options that do not read, -4 for an image that could not be loaded, -100 when
// the map has gone in the meantime.
void VNMap::groundOverlay(const json& info, Block block) {
  // The page may have given no callback, so the test is made once here and the exits below can
  // answer without it.
  auto answer = [block](const json& result) {
    if (block) block(result);
  };
  auto id = info.is_object() && info.contains("id") ? WXConvert::NSString(info["id"]) : std::nullopt;
  auto src = info.is_object() && info.contains("src") ? WXConvert::NSString(info["src"]) : std::nullopt;
  const json bounds = info.is_object() && info.contains("bounds") ? info["bounds"] : json();
  // Corners on the equator or the prime meridian are places like any other: only a missing
  // corner or a number that does not read is refused.
  auto southWest = cornerOf(bounds, "southwest"), northEast = cornerOf(bounds, "northeast");
  if (!id || !src || !southWest || !northEast) return answer(VNZeliCallbackUtility::errorResult(-1));
  auto loader = VNAnnotationView::imageLoader();
  if (!loader) return answer(VNZeliCallbackUtility::errorResult(-4, VNLocalizable::devLocalizedStringForKey("Picture loading failed")));
  // The options, id and corners are copied into the callback because info is just a reference that
  // may be gone by then. The controller is held weakly, so a slow download does not keep a closed
  // map alive.
  imageOperation_ = loader->downloadImageWithURL(
      *src, CGRectZero, nullptr,
      [weak = weakAs<VNMap>(), info, id = *id, sw = *southWest, ne = *northEast, answer](
          std::shared_ptr<UIImage> image, std::optional<NSError> error, bool) {
        if (error || !image) {
          const std::string text = error ? error->localizedDescription() : std::string();
          return answer(VNZeliCallbackUtility::errorResult(
              -4, text.empty() ? VNLocalizable::devLocalizedStringForKey("Picture loading failed") : text));
        }
        // Both the controller and its map may have gone while the image was loading, so they are
        // tested now and not when the call was made.
        auto self = weak.lock();
        if (!self || !self->mapView_) return answer(VNZeliCallbackUtility::errorResult(-100));
        // The search waits until the image is here. If two calls with the same new id overlap, the
        // one that finishes second finds the first one's overlay and changes it instead of adding
        // a twin.
        auto overlay = self->_findGroundOverlayById(id);
        if (overlay) {
          overlay->setBounds(sw, ne);
          overlay->setIcon(image);
        } else {
          overlay = std::make_shared<VNAMapGroundOverlay>(sw, ne, image);
          overlay->set_id(id);
        }
        // A field that is missing or null falls back to visible and zIndex 1, even for an overlay
        // that had other values. Opacity differs: without a new value the overlay keeps the one it
        // has.
        overlay->setVisible(info.contains("visible") && !info["visible"].is_null() ? WXConvert::BOOL(info["visible"]) : true);
        overlay->setZIndex(info.contains("zIndex") && !info["zIndex"].is_null() ? WXConvert::NSUInteger(info["zIndex"]) : 1);
        if (info.contains("opacity") && !info["opacity"].is_null()) overlay->setAlpha(WXConvert::CGFloat(info["opacity"]));
        // Runs for a changed overlay as well as a new one, and must follow setZIndex because it
        // reads that value back as the position.
        self->mapView_->insertOverlay(overlay, overlay->zIndex());
        // A changed overlay may already have a renderer showing the old image or corners, so it is
        // told to draw again.
        if (auto renderer = self->mapView_->rendererForOverlay(overlay)) renderer->setNeedsUpdate();
        self->mapView_->setNeedsDisplay();
        answer(VNZeliCallbackUtility::success());
      });
}

json VNMap::removeGroundOverlay(const json& info) {
  auto id = info.is_object() && info.contains("id") ? WXConvert::NSString(info["id"]) : std::nullopt;
  // Without a readable id there is nothing to search for, and the answer is the same -1 as for an
  // id that is not on the map.
  auto overlay = id ? _findGroundOverlayById(*id) : nullptr;
  if (!overlay) return VNZeliCallbackUtility::errorResult(-1);
  // mapView_ needs no test here: the search returns null without a map, so an overlay was found in
  // one.
  mapView_->removeOverlay(overlay);
  return VNZeliCallbackUtility::success();
}
