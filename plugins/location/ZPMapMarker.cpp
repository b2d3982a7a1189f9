/*
 * Holds what a page has said about one marker and carries the page's commands to the map. A
 * command comes in as JSON through updateObject, which looks up its handler by name. The handler
 * stores the new value first and then either refreshes the live view itself or answers true, and
 * reAdd then takes the marker off its map view and puts it back. Handlers that work on the view go
 * through markerView, which may be null, so the stored fields are what a view made later reads.
 * Pictures pass through getFullPath before they are loaded, except those sent as data text.
 */
#include "plugins/location/ZPMapMarker.h"

#include <cctype>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/base/NSDataCategories.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/net/HTTPBodyFetch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/foundation/NSURL.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapMarkerView.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;

// 20 << 20 is 20 * 1,048,576 = 20,971,520 bytes; this and the seconds below are the limits handed
// to each remote image fetch.
constexpr size_t kMaxRemoteImageBytes = 20 << 20;
constexpr double kMaxRemoteImageSeconds = 30;

// The platform's reading of a text as a boolean: after blanks, an optional sign and zeros,
// "Y", "y", "T", "t" or a digit 1 to 9 is true.
bool textBoolValue(const std::string& text) {
  // " -01" passes the blank, the sign and the zero and is true by its "1"; "00" runs out of
  // characters and is false, and so is "no", whose first letter is not in the list.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Texts equal ignoring letter case; an empty text counts as absent.
bool sameText(const std::string& a, const std::string& b) { return lowercaseString(a) == lowercaseString(b); }

}  // namespace

// Sets only the point and what is needed to resolve paths; the UUID, the map view and the page ids
// come through their setters. The path context is held weakly, so image paths stop resolving once
// it is gone.
std::shared_ptr<ZPMapMarker> ZPMapMarker::markerWithArray(const json& args, const std::string& baseURL,
                                                          std::weak_ptr<JLPathContext> paths) {
  auto marker = std::make_shared<ZPMapMarker>();
  marker->setCoordinate(ZPMapCoordinate::pointWithJSON(P::at(args, 0)).value_or(ZPMapCoordinate{}).point2CLCoordinate());
  marker->baseURL_ = baseURL;
  marker->paths_ = std::move(paths);
  return marker;
}

// The name must match a key exactly, letter case included, and the arguments must be an array;
// otherwise the marker is left unchanged.
void ZPMapMarker::updateObject(const json& value) {
  using Command = bool (ZPMapMarker::*)(const json&);
  static const std::map<std::string, Command> commands = {
      {"setPoint", &ZPMapMarker::setPoint},
      {"loadImage", &ZPMapMarker::loadImage},
      {"loadImageDataURL", &ZPMapMarker::loadImageDataURL},
      {"setIcons", &ZPMapMarker::setIcons},
      {"setIcon", &ZPMapMarker::setIcon},
      {"setLabel", &ZPMapMarker::setLabel},
      {"setBubble", &ZPMapMarker::setBubble},
      {"setDraggable", &ZPMapMarker::setDraggable},
      {"hideBubble", &ZPMapMarker::hideBubble},
      {"show", &ZPMapMarker::showOrHide},
      {"hide", &ZPMapMarker::showOrHide},
      {"setBubbleIcon", &ZPMapMarker::setBubbleIcon},
      {"setBubbleLabel", &ZPMapMarker::setBubbleLabel},
  };
  if (!value.is_array()) return;
  const auto name = P::stringValueOrNone(P::at(value, 0));
  const json& args = P::at(value, 1);
  if (!name || !args.is_array()) return;
  const auto command = commands.find(*name);
  if (command == commands.end()) return;
  auto self = selfAs<ZPMapMarker>();  // re-adding may drop the map view's references
  // True means the view must be made again; handlers answering false have already done what the
  // live view needs.
  if ((this->*command->second)(args)) reAdd();
}

// The selection is saved before removal and written back before adding, so addMarker sees the
// state from before whatever removal does to the flag. This is also how the selection asked for in
// setBubble survives the re-add.
void ZPMapMarker::reAdd() {
  auto mapView = belongMapview();
  if (!mapView) return;
  const bool wasSelected = selected_;
  mapView->removeMarker(selfAs<ZPMapMarker>());
  selected_ = wasSelected;
  mapView->addMarker(selfAs<ZPMapMarker>());
}

// Null when the marker is on no map view, when the kit has no view for it, or when that view is of
// another type. Callers must store their change before asking, and skip the refresh on null.
std::shared_ptr<ZPMapMarkerView> ZPMapMarker::markerView() {
  auto mapView = belongMapview();
  if (!mapView || !mapView->mapView()) return nullptr;
  return std::dynamic_pointer_cast<ZPMapMarkerView>(mapView->mapView()->viewForAnnotation(selfAs<ZPMapMarker>()));
}

std::string ZPMapMarker::getFullPath(const std::string& path) const {
  if (path.rfind("http://", 0) == 0) return path;
  auto paths = paths_.lock();
  if (!paths || path.empty()) return {};
  return JLPathUtil::h5Path2ReadablePath(path, baseURL_, *paths).value_or("");
}

std::shared_ptr<UIImage> ZPMapMarker::getRetainImage(const std::string& pathOrURL) {
  if (pathOrURL.empty()) return nullptr;
  std::string path = pathOrURL;
  std::optional<std::vector<uint8_t>> data;
  if (pathOrURL.rfind("http://", 0) == 0 || pathOrURL.rfind("file://", 0) == 0) {
    const auto url = NSURL::URLWithString(pathOrURL);
    if (!url) return nullptr;
    // From here on the name check below sees only the URL's path, so a query after the file name
    // plays no part in it.
    path = url->path;
    if (url->isFileURL()) {
      data = readFileBytes(path);
    } else {
      // The result is read on the next line, so the command that asked for the image goes on only
      // after the fetch has ended.
      auto fetched = HTTPBodyFetch::fetch(pathOrURL, kMaxRemoteImageBytes, kMaxRemoteImageSeconds);
      if (fetched.ok()) data = std::move(fetched.body);
    }
  } else {
    data = readFileBytes(path);
  }
  if (!data) return nullptr;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
  // as the name. Looking at the last part alone keeps a folder named with "@2x" from counting.
  const std::string last = path.substr(path.find_last_of('/') + 1);
  const bool retina = last.find("@2x") != std::string::npos || last.find("@3x") != std::string::npos;
  return UIImage::imageWithData(*data, retina ? UIScreen::mainScreen().scale() : 1);
}

std::shared_ptr<UIImage> ZPMapMarker::imageAtPagePath(const std::string& path) const {
  return getRetainImage(getFullPath(path));
}

// "data:image/png;base64,AAAA" is cut to "AAAA" before decoding; a text without the "data:" prefix
// is decoded whole. Null when the decoder gives no data.
std::shared_ptr<UIImage> ZPMapMarker::imageOfDataText(const std::string& text) {
  std::string base64 = text;
  static const std::string marker = ";base64,";
  if (text.rfind("data:", 0) == 0) {
    const auto at = text.find(marker);
    if (at != std::string::npos) base64 = text.substr(at + marker.size());
  }
  const auto data = vn_dataFromBase64String(base64);
  return data ? UIImage::imageWithData(*data) : nullptr;
}

// ---- commands ---------------------------------------------------------------------------------

bool ZPMapMarker::setPoint(const json& args) {
  // A value that is no point leaves the marker where it was.
  if (auto point = ZPMapCoordinate::pointWithJSON(P::at(args, 0))) setCoordinate(point->point2CLCoordinate());
  return false;
}

// The picture goes into the bubble, not on the pin. If it can't be loaded, the earlier one stays
// and nothing is re-added.
bool ZPMapMarker::loadImage(const json& args) {
  const auto path = P::stringValueOrNone(P::at(args, 0));
  auto image = path ? imageAtPagePath(*path) : nullptr;
  if (!image) return false;
  bubble_.contentImage = image;
  return true;
}

bool ZPMapMarker::loadImageDataURL(const json& args) {
  const auto text = P::stringValueOrNone(P::at(args, 0));
  auto image = text ? imageOfDataText(*text) : nullptr;
  if (!image) return false;
  bubble_.contentImage = image;
  return true;
}

// An empty array clears the frames and brings back icon and label, while a value that is no array
// keeps the frames and changes only the duration. Paths that don't load are skipped: three paths
// with one unreadable leave two frames.
bool ZPMapMarker::setIcons(const json& args) {
  const json& paths = P::at(args, 0);
  if (paths.is_array()) {
    std::vector<std::shared_ptr<UIImage>> frames;
    for (const auto& p : paths)
      if (p.is_string())
        if (auto image = imageAtPagePath(p.get<std::string>())) frames.push_back(image);
    animationImages_ = std::move(frames);
  }
  duration_ = P::getFloatValue(P::at(args, 1), 0.5);
  return true;
}

// Only the path is stored; the view loads the file in reloadLabel. Clearing first means a command
// without a path removes the icon, and the view falls back to its red pin.
bool ZPMapMarker::setIcon(const json& args) {
  icon_.clear();
  if (const auto path = P::stringValueOrNone(P::at(args, 0))) icon_ = getFullPath(*path);
  if (auto view = markerView()) view->reloadLabel(false, true);
  return false;
}

bool ZPMapMarker::setLabel(const json& args) {
  label_ = P::stringValueOrNone(P::at(args, 0)).value_or("");
  if (auto view = markerView()) view->reloadLabel(true, false);
  return false;
}

bool ZPMapMarker::setBubble(const json& args) {
  bool changed = false;
  const std::string label = P::getStringValue(P::at(args, 0), "");
  // The comparison ignores letter case, so "Shop" followed by "SHOP" counts as unchanged and
  // "Shop" stays stored.
  if (!sameText(label, bubble_.label)) {
    bubble_.label = label;
    changed = true;
  }
  const std::string iconPath = P::getStringValue(P::at(args, 1), "");
  const std::string icon = iconPath.empty() ? std::string() : getFullPath(iconPath);
  if (!sameText(icon, bubble_.icon)) {
    bubble_.icon = icon;
    changed = true;
  }
  const std::string dataText = P::getStringValue(P::at(args, 2), "");
  const std::string imagePath = P::getStringValue(P::at(args, 3), "");
  // The image path wins over the data text. If the chosen one fails to load, the old picture
  // stays; only when both are empty is it dropped. Pictures are not compared, so one that loads
  // always counts as a change.
  if (!imagePath.empty()) {
    if (auto image = imageAtPagePath(imagePath)) bubble_.contentImage = image, changed = true;
  } else if (!dataText.empty()) {
    if (auto image = imageOfDataText(dataText)) bubble_.contentImage = image, changed = true;
  } else if (bubble_.contentImage) {
    bubble_.contentImage.reset();
    changed = true;
  }
  // Must be set before returning, because after a change reAdd carries this flag over to the new
  // view. Without a change there is no re-add, so the selection is applied to the kit's map
  // directly below.
  selected_ = P::getBoolValue(P::at(args, 4), false);
  if (!changed) {
    if (auto mapView = belongMapview(); mapView && mapView->mapView()) {
      if (selected_) mapView->mapView()->selectAnnotation(selfAs<ZPMapMarker>(), false);
      else mapView->mapView()->deselectAnnotation(selfAs<ZPMapMarker>(), false);
    }
  }
  return changed;
}

bool ZPMapMarker::setDraggable(const json& args) {
  const json& on = P::at(args, 0);
  if (!P::isNumber(on)) return false;
  canDraggable_ = P::getBoolValue(on, false);
  if (auto view = markerView()) view->setDraggable(canDraggable_);
  return false;
}

// Works through the selection: the view takes its bubble down when it is deselected. The bubble's
// content stays stored for the next time.
bool ZPMapMarker::hideBubble(const json&) {
  if (auto mapView = belongMapview(); mapView && mapView->mapView())
    mapView->mapView()->deselectAnnotation(selfAs<ZPMapMarker>(), false);
  return false;
}

// "show" and "hide" alike: the text's truth value says shown.
bool ZPMapMarker::showOrHide(const json& args) {
  const json& text = P::at(args, 0);
  if (!text.is_string()) return false;
  // The argument decides, not the command's name: "hide" with "true" shows the marker.
  hidden_ = !textBoolValue(text.get<std::string>());
  if (auto view = markerView()) {
    view->setHidden(hidden_);
    view->setUserInteractionEnabled(!hidden_);
  }
  return false;
}

// The view's refresh does nothing until a bubble has been made; one made later reads the stored
// icon, so storing alone is enough then.
bool ZPMapMarker::setBubbleIcon(const json& args) {
  bubble_.icon.clear();
  if (const auto path = P::stringValueOrNone(P::at(args, 0))) bubble_.icon = getFullPath(*path);
  if (auto view = markerView()) view->reloadBubbleLabel(false, true);
  return false;
}

bool ZPMapMarker::setBubbleLabel(const json& args) {
  bubble_.label = P::stringValueOrNone(P::at(args, 0)).value_or("");
  if (auto view = markerView()) view->reloadBubbleLabel(true, false);
  return false;
}

// Makes updateObject reachable by its selector name, so the name given here must stay the one
// callers use.
void registerZPMapMarker(ClassTable& table) {
  table.add<ZPMapMarker>("ZPMapMarker").method("updateObject:", &ZPMapMarker::updateObject);
}
