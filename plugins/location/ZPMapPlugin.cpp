/*
 * Serves the page's map calls: it makes map views and overlays, registers them by UUID in one
 * table, and forwards later commands to the object named. A map view remembers the page that made
 * it and, once placed, the window it sits in; closing either one closes the view. Every path that
 * closes a view takes it off its page first, then calls its close().
 */
#include "plugins/location/ZPMapPlugin.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/ZPObjectCall.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPMapView.h"

namespace {
using json = nlohmann::json;
using P = ZPPluginParamHelper;
}  // namespace

ZPMapPlugin::~ZPMapPlugin() {
  // The list holds its own references, so the views stay alive through the loop.
  for (const auto& [uuid, view] : objects_.mapViewsByUUID()) {
    removeFromItsPage(*view);
    view->close();
  }
}

// The page it was placed in: the window it sits in, else the page that made it.
void ZPMapPlugin::removeFromItsPage(ZPMapView& view) {
  auto app = appContext();
  // The view's ids are read here, so this has to run before the view is closed; with no app or no
  // such frame there is nothing to detach from.
  auto frame = app ? app->frameWithId(view.parent().value_or(view.webviewId())) : nullptr;
  if (frame) frame->removedNView(view.selfAs<UIView>());
}

std::shared_ptr<NSObject> ZPMapPlugin::nativeObjectForKey(const std::string& uuid) const { return objects_.find(uuid); }

// A key already in use keeps its first object, as the table refuses a second.
void ZPMapPlugin::insertGisOverlay(const std::shared_ptr<NSObject>& object, const std::string& withKey) {
  if (!object || withKey.empty()) return;
  objects_.insert(withKey, object);
}

std::shared_ptr<UIView> ZPMapPlugin::__getNativeViewById(const std::string& uuid) {
  return std::dynamic_pointer_cast<UIView>(nativeObjectForKey(uuid));
}

// Makes nothing, so createObject returns early for a "mapview" and registers no object.
std::shared_ptr<ZPMapView> ZPMapPlugin::createMapViewWithArgs(const json&) { return nullptr; }

std::shared_ptr<NSObject> ZPMapPlugin::createOverlayWithUUID(const std::string&, const std::string&, const json&,
                                                             const std::string&) {
  return nullptr;
}

void ZPMapPlugin::createObject(const ZPMethod& command) {
  const auto uuid = P::stringValueOrNone(command.getArgumentAtIndex(0));
  const auto type = P::stringValueOrNone(command.getArgumentAtIndex(1));
  // The first object under a UUID stays: a repeated call is dropped before anything is built.
  if (!uuid || !type || objects_.contains(*uuid)) return;
  std::shared_ptr<NSObject> object;
  if (*type == "mapview") {
    auto view = createMapViewWithArgs(command.getArgumentAtIndex(2));
    if (!view) return;
    // The bridge and ids are set before the view is added to the page, so it is fully identified
    // by the time it appears there.
    view->setJsBridge(selfAs<ZPMapPlugin>());
    view->setUUID(*uuid);
    view->setViewUUID(*uuid);
    view->setWebviewId(JSFrameContextID());
    view->setViewName(P::stringValueOrNone(command.getArgumentAtIndex(3)));
    // The page that makes the view is the first to receive its events; getMapById adds others.
    view->addEvtCallbackId(JSFrameContextID());
    // A named map view waits for the window feature to place it.
    if (!view->viewName())
      if (auto frame = JSFrameContext()) frame->appendNView(std::static_pointer_cast<UIView>(view), *uuid);
    object = view;
  } else {
    object = createOverlayWithUUID(*uuid, *type, command.getArgumentAtIndex(2), command.htmlID);
  }
  // An overlay that could not be made is null here, and the table refuses it.
  objects_.insert(*uuid, std::move(object));
}

void ZPMapPlugin::updateObject(const ZPMethod& command) {
  const auto uuid = P::stringValueOrNone(command.getArgumentAtIndex(0));
  if (auto object = uuid ? nativeObjectForKey(*uuid) : nullptr)
    ZPObjectCall::updateObject(*object, command.getArgumentAtIndex(1));
}

ZPSyncResult ZPMapPlugin::updateObjectSYNC(const ZPMethod& command) {
  const auto uuid = P::stringValueOrNone(command.getArgumentAtIndex(0));
  auto object = uuid ? nativeObjectForKey(*uuid) : nullptr;
  // An unknown UUID gives the page no result, not an error.
  return object ? ZPObjectCall::updateObjectSync(*object, command.getArgumentAtIndex(1)) : std::nullopt;
}

void ZPMapPlugin::setStyles(const ZPMethod& command) {
  const auto uuid = P::stringValueOrNone(command.getArgumentAtIndex(0));
  if (auto object = uuid ? nativeObjectForKey(*uuid) : nullptr)
    ZPObjectCall::setStyles(*object, command.getArgumentAtIndex(1));
}

void ZPMapPlugin::execMethod(const ZPMethod& command) {
  // Expects "map" and then a pair of method and argument, as in ["map", ["close", "m1"]].
  if (command.getArgumentAtIndex(0) != "map") return;
  const auto& call = command.getArgumentAtIndex(1);
  const auto method = P::stringValueOrNone(P::at(call, 0));
  if (!method) return;
  const auto& argument = P::at(call, 1);
  // Any method name other than "close" is taken as a request to open the system map.
  if (*method != "close") {
    ZPMapView::openSysMap(argument);
    return;
  }
  const auto uuid = P::stringValueOrNone(argument);
  if (!uuid) return;
  // With false the markers and shapes on the view stay registered, so the page can still name
  // them.
  if (auto view = std::dynamic_pointer_cast<ZPMapView>(nativeObjectForKey(*uuid))) closeMapView(*uuid, view, false);
}

// Finds a map view by its name in any letter case and subscribes the asking page to its events.
// When two views share a name, the lower UUID wins, since the walk is in UUID order.
ZPSyncResult ZPMapPlugin::getMapById(const ZPMethod& command) {
  const auto name = P::stringValueOrNone(command.getArgumentAtIndex(0));
  if (name) {
    const std::string wanted = lowercaseString(*name);
    for (const auto& [uuid, view] : objects_.mapViewsByUUID()) {
      if (!view->viewName() || lowercaseString(*view->viewName()) != wanted) continue;
      view->addEvtCallbackId(JSFrameContextID());
      // A copy, so writing the current zoom over the one given at creation leaves the view's own
      // options alone.
      json options = view->options().is_object() ? view->options() : json::object();
      options["zoom"] = view->zoomLevel();
      return resultWithJSON({{"uuid", view->UUID().value_or(uuid)}, {"options", options}});
    }
  }
  // A missing or unknown name gives the same shape of answer with an empty uuid, so the page can
  // read the fields either way.
  return resultWithJSON({{"uuid", ""}, {"options", {{"zoom", 0}}}});
}

void ZPMapPlugin::closeMapView(const std::string& uuid, const std::shared_ptr<ZPMapView>& view, bool dropItsObjects) {
  removeFromItsPage(*view);
  // close() returns the UUIDs of what the view held, so they are collected here for the erasing
  // below.
  const auto held = view->close();
  objects_.erase(uuid);
  if (dropItsObjects)
    for (const auto& id : held) objects_.erase(id);
}

void ZPMapPlugin::onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) {
  if (!frame) return;
  const std::string& closing = frame->frameID();
  auto views = objects_.mapViewsByUUID();
  // A view made by page "a" and placed in window "b" is kept in the list when either of them
  // closes.
  std::erase_if(views, [&](const auto& entry) {
    return entry.second->webviewId() != closing && entry.second->parent() != closing;
  });
  // Walks a separate list because closeMapView erases from the table, which moves its entries.
  // Here the objects on the view go with it.
  for (const auto& [uuid, view] : views) closeMapView(uuid, view, true);
}

void registerZPMapPlugin(ClassTable& table) {
  using M = ZPMapPlugin;
  // The names are what calls arrive under, so each must match the selector used by the caller,
  // colon included.
  table.add<ZPMapPlugin>("ZPMapPlugin", "ZPPlugin")
      .method("createObject:", &M::createObject)
      .method("updateObject:", &M::updateObject)
      .method("updateObjectSYNC:", &M::updateObjectSYNC)
      .method("setStyles:", &M::setStyles)
      .method("execMethod:", &M::execMethod)
      .method("getMapById:", &M::getMapById)
      .method("__getNativeViewById:", &M::__getNativeViewById);
}
