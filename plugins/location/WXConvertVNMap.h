#pragma once
// The map component's converters, the engine converter's map category: one page dictionary
// to one record, the merge of a marker update into the marker it names, and the geometry and
// image helpers of the component. "px" values go through the engine's pixel conversion with
// the instance's factor and viewport (a null instance leaves them unscaled); "number" values
// are used as they are. Keep no state; any thread (images: main thread).
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/location/CLLocation.h"
#include "platform/ui/UIGeometry.h"

class UIImage;
class VNMapMarkerArena;
class VNMapControl;
class WXSDKInstance;
struct VNCircleModel;
struct VNMapMarkerModel;
struct VNPolygonModel;
struct VNPolylineModel;

class WXConvertVNMap {
 public:
  using Instance = std::shared_ptr<WXSDKInstance>;

  // None when "latitude" or "longitude" is missing.
  static std::shared_ptr<VNMapMarkerModel> Marker(const nlohmann::json& marker, const Instance& pixelScaleFactor);
  // The same model, changed in place; unchanged when "latitude" or "longitude" is missing.
  static std::shared_ptr<VNMapMarkerModel> updateMarker(const std::shared_ptr<VNMapMarkerModel>& marker,
                                                        const nlohmann::json& info, const Instance& pixelScaleFactor);
  // A new model is made in `arena` when there is one.
  static std::shared_ptr<VNMapMarkerModel> parseMarker(const nlohmann::json& marker,
                                                       const std::shared_ptr<VNMapMarkerModel>& oldMarker,
                                                       const Instance& pixelScaleFactor,
                                                       const std::shared_ptr<VNMapMarkerArena>& arena = nullptr);
  static std::shared_ptr<VNPolylineModel> Polyline(const nlohmann::json& polyline, const Instance& pixelScaleFactor);
  static std::shared_ptr<VNPolygonModel> Polygon(const nlohmann::json& polygon, const Instance& pixelScaleFactor);
  static std::shared_ptr<VNCircleModel> Circle(const nlohmann::json& circle, const Instance& pixelScaleFactor);
  static std::shared_ptr<VNMapControl> Control(const nlohmann::json& control, const Instance& pixelScaleFactor);

  // Elements 0 to 3 as top, left, bottom, right; missing ones 0. No pixel conversion.
  static UIEdgeInsets Padding(const nlohmann::json& padding);
  // The offset that moves `inner` into `outer`, in 32-bit float arithmetic; a rectangle out
  // on the right moves left, one out at the top moves down, even when out on both sides.
  static CGPoint offsetToContainRect(const CGRect& inner, const CGRect& inRect);
  // The image redrawn at `scaleSize` points at the screen's scale; none without an image or
  // for a side of 0 or less.
  static std::shared_ptr<UIImage> resizeWithImage(const std::shared_ptr<UIImage>& image, CGSize scaleSize);
  static CLLocationCoordinate2D CLLocationCoordinate2DLongitude(double longitude, double latitude);
  static bool CLLocationCoordinateEqualToCoordinate(const CLLocationCoordinate2D& a, const CLLocationCoordinate2D& b);
  // The page's form of a coordinate, {"latitude", "longitude"}, as events and answers give it.
  static nlohmann::json pointOfCoordinate(CLLocationCoordinate2D coordinate);
};
