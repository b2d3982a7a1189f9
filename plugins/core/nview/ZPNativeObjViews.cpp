#include "plugins/core/nview/ZPNativeObj.h"

#include "plugins/core/nview/ZPNativeObjActions.h"

void registerZPNativeObjViewActions(ClassBuilder<ZPNativeObj>&) {}
