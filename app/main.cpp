#include <cstdio>

#include "app/AppRegistration.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/core/engine/ZPPlugin.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/media/MediaMemory.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIViewController.h"

namespace {
// Once the app has torn itself down nothing may be left of it: what is would go among the
// process's statics, after services its destructors may still use.
void reportWhatOutlivedTheApp() {
  const auto views = UIView::liveCount(), controllers = UIViewController::liveCount(), plugins = ZPPlugin::liveCount();
  if (views || controllers || plugins)
    std::fprintf(stderr, "vexo-app: %lld views, %lld controllers and %lld plugins outlived the app\n",
                 static_cast<long long>(views), static_cast<long long>(controllers), static_cast<long long>(plugins));
}
}  // namespace

int main(int argc, char** argv) {
  MediaMemoryKeepFreedFrames();  // before any thread starts
  zeliArgc = argc;
  zeliArgv = argv;
  registerAppClasses(ClassTable::shared());
  registerAppHostLines(HostLineRegistry::shared());
  const int status = UIApplicationMain(argc, argv, nullptr, "AppDelegate");
  reportWhatOutlivedTheApp();
  return status;
}
