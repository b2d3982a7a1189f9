#include "plugins/core/nview/ZPNativeObj.h"

#include "plugins/core/nview/ZPNativeObjActions.h"
#include "platform/runtime/ClassTable.h"

ZPNativeObj::~ZPNativeObj() {
  clearNVAnimations();  // the views outlive this object: leave none of them mid-transition
}

void registerZPNativeObj(ClassTable& table) {
  auto builder = table.add<ZPNativeObj>("ZPNativeObj", "ZPPlugin");
  registerZPNativeObjViewActions(builder);
  registerZPNativeObjBitmapActions(builder);
  registerZPNativeObjAnimationActions(builder);
}
