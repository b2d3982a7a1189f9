#include "app/AppRegistration.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/media/MediaMemory.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"

int main(int argc, char** argv) {
  MediaMemoryKeepFreedFrames();  // before any thread starts
  zeliArgc = argc;
  zeliArgv = argv;
  registerAppClasses(ClassTable::shared());
  registerAppHostLines(HostLineRegistry::shared());
  return UIApplicationMain(argc, argv, nullptr, "AppDelegate");
}
