/*
 * Fills the class table with core and platform classes under their names, each but the root with
 * its parent's name, and ties three host line names to the functions that serve them. Registering
 * the classes also installs the resolver that turns an image path on a native page into a file of
 * the first app that the page may read.
 */
#include "platform/core/engine/CoreRegistration.h"

#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreFrameHostControl.h"
#include "platform/core/engine/QLRNativePageHostControl.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/core/nview/QLRNView.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXImgLoaderDefaultImpl.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIViewController.h"

void registerCoreClasses(ClassTable& table) {
  table.add<NSObject>("NSObject");
  table.add<UIResponder>("UIResponder", "NSObject");
  table.add<UIViewController>("UIViewController", "UIResponder");
  table.add<UINavigationController>("UINavigationController", "UIViewController");
  table.add<ZPPlugin>("ZPPlugin", "NSObject");
  table.add<QLRNView>("QLRNView", "UIView");
  table.add<UIPopoverController>("UIPopoverController", "NSObject");
  table.add<WXComponent>("WXComponent", "NSObject");
  // Native pages' images named by page path: the running app's files a page may read.
  WXImgLoaderDefaultImpl::setPagePathResolver([](const std::string& pagePath) -> std::optional<std::string> {
    // Engine and app are looked up at each call, because the resolver is installed once and may
    // outlive an engine. With neither running, the path resolves to nothing.
    auto core = QLRCore::Instance();
    auto app = core ? core->appManager().getFirstApp() : nullptr;
    return app ? JLPathUtil::h5Path2ReadablePath(pagePath, "", *app) : std::nullopt;
  });
}

void registerCoreHostLines(HostLineRegistry& lines) {
  lines.add("window", QLRCoreFrameHostControl::serve);
  lines.add("nativePage", QLRNativePageHostControl::serve);
  // Shares its serve function with "nativePage".
  lines.add("phone", QLRNativePageHostControl::serve);
}
