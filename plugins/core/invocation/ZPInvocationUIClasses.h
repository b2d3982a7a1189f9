#pragma once
// The UI stand-ins a page may reach through the reflection bridge (views and labels), with
// their real method encodings; geometry crosses as the platform's structures. Start-up only.
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/ObjCType.h"

class ClassTable;

template <>
struct ObjCType<CGRect> : ObjCStructType<CGRect> {
  static std::string encoding() { return "{CGRect={CGPoint=dd}{CGSize=dd}}"; }
};
template <>
struct ObjCType<CGPoint> : ObjCStructType<CGPoint> {
  static std::string encoding() { return "{CGPoint=dd}"; }
};
template <>
struct ObjCType<CGSize> : ObjCStructType<CGSize> {
  static std::string encoding() { return "{CGSize=dd}"; }
};

void registerInvocationUIClasses(ClassTable& table);
