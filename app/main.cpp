#include "app/AppRegistration.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIApplication.h"

int main(int argc, char** argv) {
  zeliArgc = argc;
  zeliArgv = argv;
  registerAppClasses(ClassTable::shared());
  return UIApplicationMain(argc, argv, nullptr, "AppDelegate");
}
