#include "plugins/core/nview/ZPNativeObj.h"

#include "plugins/core/nview/ZPNativeObjActions.h"

void registerZPNativeObjBitmapActions(ClassBuilder<ZPNativeObj>&) {}
