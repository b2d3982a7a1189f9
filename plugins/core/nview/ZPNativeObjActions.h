#pragma once
// Each source file of the native views feature registers its own actions on "ZPNativeObj".
// Internal to plugins/core/nview.
#include "platform/runtime/ClassTable.h"

class ZPNativeObj;

void registerZPNativeObjViewActions(ClassBuilder<ZPNativeObj>& builder);
void registerZPNativeObjBitmapActions(ClassBuilder<ZPNativeObj>& builder);
void registerZPNativeObjAnimationActions(ClassBuilder<ZPNativeObj>& builder);
