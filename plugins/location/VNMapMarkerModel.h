#pragma once
// A marker of the map component, converted from the page's dictionary; updates change it in
// place (WXConvertVNMap). Owns its callout, label and custom callout. A plain record, shared
// by the map controller and the views that show it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/location/CLLocation.h"
#include "platform/ui/UIGeometry.h"
#include "plugins/location/VNMapCalloutModel.h"
#include "plugins/location/VNMapCustomCalloutModel.h"
#include "plugins/location/VNMapLabelModel.h"

struct VNMapMarkerModel {
  CLLocationCoordinate2D coordinate;
  std::optional<std::string> title;
  int64_t _id = 0;
  std::optional<std::string> iconPath;
  double alpha = 1;
  int64_t zIndex = 0;
  int64_t rotate = 0;      // degrees
  CGPoint anchor{0.5, 1};  // the middle of the icon's bottom edge on the coordinate
  double width = 0;        // points; 0: the image's own size
  double height = 0;
  double translateRotate = 0;  // degrees, written by the marker animation
  bool autoTranslateRotate = false;
  std::optional<std::string> ariaLabel;
  bool joinCluster = false;
  std::shared_ptr<VNMapCalloutModel> callout;
  std::shared_ptr<VNMapLabelModel> labelModel;
  std::shared_ptr<VNMapCustomCalloutModel> customCallout;
};
