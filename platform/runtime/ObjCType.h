#pragma once
// C++ types as type encodings: what a method registered with ObjCClassBuilder declares, and
// how its arguments are read from and its result written into an invocation.
// bool B, int8 c, uint8 C, int16 s, uint16 S, int32 i, uint32 I, int64 q, uint64 Q, float f,
// double d, std::string and objects @, blocks @?, SEL :, const char* *. A plain structure is
// made encodable by specialising ObjCType<T> from ObjCStructType<T> with its encoding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/runtime/NSInvocation.h"
#include "platform/runtime/NSObject.h"

class NSBlock;
class NSString;

struct SEL {
  std::string name;
};

template <class T, class = void>
struct ObjCType;

// A value copied byte for byte in and out of an invocation's slots.
template <class T>
struct ObjCTrivialType {
  static_assert(std::is_trivially_copyable_v<T>);
  static T read(const NSInvocation& inv, size_t index) {
    T value{};
    inv.getArgument(&value, sizeof value, index);
    return value;
  }
  static void write(NSInvocation& inv, size_t index, T value) { inv.setArgument(&value, sizeof value, index); }
  static void writeReturn(NSInvocation& inv, T value) { inv.setReturnValue(&value, sizeof value); }
};

template <class T, char C>
struct ObjCScalarType : ObjCTrivialType<T> {
  static std::string encoding() { return std::string(1, C); }
};

template <> struct ObjCType<bool> : ObjCScalarType<bool, 'B'> {};
template <> struct ObjCType<int8_t> : ObjCScalarType<int8_t, 'c'> {};
template <> struct ObjCType<uint8_t> : ObjCScalarType<uint8_t, 'C'> {};
template <> struct ObjCType<int16_t> : ObjCScalarType<int16_t, 's'> {};
template <> struct ObjCType<uint16_t> : ObjCScalarType<uint16_t, 'S'> {};
template <> struct ObjCType<int32_t> : ObjCScalarType<int32_t, 'i'> {};
template <> struct ObjCType<uint32_t> : ObjCScalarType<uint32_t, 'I'> {};
template <> struct ObjCType<int64_t> : ObjCScalarType<int64_t, 'q'> {};
template <> struct ObjCType<uint64_t> : ObjCScalarType<uint64_t, 'Q'> {};
template <> struct ObjCType<float> : ObjCScalarType<float, 'f'> {};
template <> struct ObjCType<double> : ObjCScalarType<double, 'd'> {};

// A trivially copyable structure laid out as its encoding says.
// (The specialisation adds `static std::string encoding()`.)
template <class T>
struct ObjCStructType : ObjCTrivialType<T> {};

template <class X>
struct ObjCType<std::shared_ptr<X>, std::enable_if_t<std::is_base_of_v<NSObject, X>>> {
  static std::string encoding() {
    if constexpr (std::is_same_v<X, NSBlock>) return "@?";
    else return "@";
  }
  // An object of another class arrives as nil.
  static std::shared_ptr<X> read(const NSInvocation& inv, size_t index) {
    return std::dynamic_pointer_cast<X>(inv.argument(index).object);
  }
  static void write(NSInvocation& inv, size_t index, std::shared_ptr<X> value) { inv.setObjectArgument(std::move(value), index); }
  static void writeReturn(NSInvocation& inv, std::shared_ptr<X> value) { inv.setReturnObject(std::move(value)); }
};

// Text crosses as a text object (NSString); nil reads as "".
template <>
struct ObjCType<std::string> {
  static std::string encoding() { return "@"; }
  static std::string read(const NSInvocation& inv, size_t index);
  static void write(NSInvocation& inv, size_t index, std::string value);
  static void writeReturn(NSInvocation& inv, std::string value);
};

template <>
struct ObjCType<SEL> {
  static std::string encoding() { return ":"; }
  static SEL read(const NSInvocation& inv, size_t index) { return SEL{inv.argument(index).text.value_or("")}; }
  static void write(NSInvocation& inv, size_t index, SEL value) { inv.setTextArgument(std::move(value.name), index); }
  static void writeReturn(NSInvocation& inv, SEL value) { inv.setReturnText(std::move(value.name)); }
};

// A C string: valid while the invocation lives; a null pointer stays null.
template <>
struct ObjCType<const char*> {
  static std::string encoding() { return "*"; }
  static const char* read(const NSInvocation& inv, size_t index) {
    const auto& text = inv.argument(index).text;
    return text ? text->c_str() : nullptr;
  }
  static void write(NSInvocation& inv, size_t index, const char* value) {
    inv.setTextArgument(value ? std::optional<std::string>(value) : std::nullopt, index);
  }
  static void writeReturn(NSInvocation& inv, const char* value) {
    inv.setReturnText(value ? std::optional<std::string>(value) : std::nullopt);
  }
};

// Other pointers: "^" and the pointee; passed as the address.
template <class P>
struct ObjCType<P*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<P>, char>>> {
  static std::string encoding() {
    if constexpr (std::is_void_v<P>) return "^v";
    else return "^" + ObjCType<std::remove_cv_t<P>>::encoding();
  }
  static P* read(const NSInvocation& inv, size_t index) {
    P* value = nullptr;
    inv.getArgument(&value, sizeof value, index);
    return value;
  }
  static void write(NSInvocation& inv, size_t index, P* value) { inv.setArgument(&value, sizeof value, index); }
  static void writeReturn(NSInvocation& inv, P* value) { inv.setReturnValue(&value, sizeof value); }
};

template <class T>
using ObjCTypeOf = ObjCType<std::remove_cv_t<std::remove_reference_t<T>>>;

// The encoding of R(self, _cmd, A...): "v@:@q" and so on.
template <class R, class... A>
std::string objcMethodEncoding(bool classMethod = false) {
  std::string out;
  if constexpr (std::is_void_v<R>) out = "v";
  else out = ObjCTypeOf<R>::encoding();
  out += classMethod ? "#:" : "@:";
  ((out += ObjCTypeOf<A>::encoding()), ...);
  return out;
}
