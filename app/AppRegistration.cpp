#include "app/AppRegistration.h"

#include "app/AppDelegate.h"
#include "app/UINavigationControllerOrient.h"
#include "app/VNAdSupport.h"
#include "platform/core/CoreRegistration.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/storage/ZPNStorage.h"

void registerAppClasses(ClassTable& table) {
  registerCoreClasses(table);
  table.add<AppDelegate>("AppDelegate", "UIResponder");
  registerUINavigationControllerOrient(table);
  registerVNAdSupport(table);
  registerZPNStorage(table);
}
