#include "plugins/core/nview/ZPNativeObj.h"

#include "plugins/core/nview/ZPNativeObjActions.h"

void registerZPNativeObjAnimationActions(ClassBuilder<ZPNativeObj>&) {}
