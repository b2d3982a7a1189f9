// ZPInvocation: script values into invocation arguments, return values into answer forms,
// and script callbacks as blocks.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/foundation/NSStringCase.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSBlock.h"
#include "platform/runtime/NSDictionary.h"
#include "platform/runtime/NSInvocation.h"
#include "platform/runtime/NSMethodSignature.h"
#include "platform/runtime/NSNull.h"
#include "platform/runtime/NSNumber.h"
#include "platform/runtime/NSString.h"
#include "platform/runtime/ObjCRuntime.h"
#include "plugins/core/invocation/ZPInvocation.h"
#include "plugins/core/invocation/ZPStruct.h"

using nlohmann::json;

namespace {

// Copies the value's own in-memory form, so the vector's length is sizeof T and can go straight to
// setArgument as the argument's size: an int16_t gives two bytes, a double eight.
template <class T>
std::vector<uint8_t> bytesOf(T value) {
  std::vector<uint8_t> out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

// Starts from a zeroed T, so whatever getReturnValue leaves unwritten reads as zero. T must match
// the width of the declared return type, which is why the caller picks it from the type character.
template <class T>
T returned(const NSInvocation& inv) {
  T value{};
  inv.getReturnValue(&value, sizeof value);
  return value;
}

// Brings a double into int64_t range before the cast, since casting an out-of-range double is
// undefined. NaN, the one value unequal to itself, becomes 0. The upper bound is the largest
// double below 2^63, because 2^63 itself would not fit.
int64_t saturate(double v) {
  if (!(v == v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -9.2233720368547758e18, 9.2233720368547748e18));
}

}  // namespace

// Walks the text one sequence at a time, copying valid ones whole and putting U+FFFD in place of
// each byte that starts none. Needed before text enters an answer, because dumping a json string
// that holds invalid UTF-8 throws by default. "a\xff" followed by "b" comes out as a, U+FFFD, b.
std::string ZPInvocation::lossyText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte's high bits: 0xC3 >> 5 is 6, so two bytes. Stray
    // continuation bytes and 0xF8 and above match no pattern and get 0, which marks them invalid.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The bounds test comes first, so the loop below does not read past the end when a sequence is
    // cut short.
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid && length > 1) {  // no overlong forms or surrogates
      // Masks off the length marker, leaving 0x1F, 0x0F or 0x07 for two, three or four bytes. For
      // C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
      uint32_t cp = c & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
      // below 0x80, and is refused as overlong.
      static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = cp >= minimum[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    }
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Steps over one byte only, so a valid character right after a broken lead byte is still
      // kept.
      ++i;
    }
  }
  return out;
}

// Recurses through containers and builds the mutable classes. A nested null becomes NSNull, so it
// keeps its place in an array instead of being a nil element.
std::shared_ptr<NSObject> ZPInvocation::objectFromJSON(const json& value) {
  if (value.is_object()) {
    auto dict = std::make_shared<NSDictionaryM>();
    for (const auto& [k, v] : value.items()) dict->setObject(objectFromJSON(v), NSString::stringWithString(k));
    return dict;
  }
  if (value.is_array()) {
    auto array = std::make_shared<NSArrayM>();
    for (const auto& v : value) array->addObject(objectFromJSON(v));
    return array;
  }
  if (value.is_string()) return NSString::stringWithString(value.get<std::string>());
  if (value.is_boolean()) return NSNumber::numberWithBool(value.get<bool>());
  // Has to precede the is_number test, which also matches integers and would turn them into
  // doubles.
  if (value.is_number_integer()) return NSNumber::numberWithLongLong(value.get<int64_t>());
  if (value.is_number()) return NSNumber::numberWithDouble(value.get<double>());
  return NSNull::null();
}

// The declared type decides the width, not the script's number. Integers are truncated, saturated
// to 64 bits and then cut to size: 3.9 as "i" is 3, and 300 as "c" is 44.
std::optional<std::vector<uint8_t>> ZPInvocation::JSNumberValue2PtrAlloc(const json& number, const std::string& type) {
  if (!ZPPluginParamHelper::isNumber(number)) return std::nullopt;
  const double v = ZPPluginParamHelper::getFloatValue(number, 0);
  if (type == "c") return bytesOf(static_cast<int8_t>(saturate(v)));
  if (type == "C") return bytesOf(static_cast<uint8_t>(saturate(v)));
  if (type == "s") return bytesOf(static_cast<int16_t>(saturate(v)));
  if (type == "B") return bytesOf(static_cast<bool>(v != 0));
  if (type == "S") return bytesOf(static_cast<uint16_t>(saturate(v)));
  if (type == "i") return bytesOf(static_cast<int32_t>(saturate(v)));
  if (type == "I") return bytesOf(static_cast<uint32_t>(saturate(v)));
  if (type == "q") return bytesOf(saturate(v));
  // Values between 2^63 and 2^64 would be clipped by saturate, so positive ones are cast directly
  // and anything from 2^64 up is pinned to the maximum. Negative values wrap: -1 gives UINT64_MAX.
  if (type == "Q") return bytesOf(v <= 0 ? static_cast<uint64_t>(saturate(v)) : v >= 1.8446744073709552e19 ? UINT64_MAX : static_cast<uint64_t>(v));
  if (type == "f") return bytesOf(static_cast<float>(v));
  if (type == "d") return bytesOf(v);
  return std::nullopt;
}

// Slots 0 and 1 hold the target and the selector, so list[0] fills slot 2. Surplus entries are
// ignored and slots without an entry stay as the invocation made them: two entries for a
// three-slot signature give end = min(4, 3), and only slot 2 is set.
void ZPInvocation::__setArgument(const json& list, NSInvocation& inv) {
  const auto& signature = *inv.methodSignature();
  size_t end = std::min(list.size() + 2, signature.numberOfArguments());
  for (size_t i = 2; i < end; ++i) {
    const json& entry = list[i - 2];
    // A malformed entry skips its own slot only; later entries keep their positions.
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) continue;
    // Lowercasing lets "jsonObject" and "CGRect" match the names below. The block branch rereads
    // the raw text, because its encoding is case-sensitive.
    std::string type = lowercaseString(entry["type"].get<std::string>());
    const json value = entry.contains("value") ? entry["value"] : json();
    const std::string& declared = signature.getArgumentTypeAtIndex(i);
    if (type == "jsonobject") {
      // A scalar leaves the slot untouched instead of being wrapped.
      if (value.is_object() || value.is_array()) inv.setObjectArgument(objectFromJSON(value), i);
    } else if (type == "object") {
      // An unknown key or a non-string value passes nil explicitly.
      inv.setObjectArgument(value.is_string() ? objectForKey(value.get<std::string>()) : nullptr, i);
    } else if (type == "@selector") {
      if (value.is_string()) inv.setTextArgument(value.get<std::string>(), i);
    } else if (type == "cgrect") {
      if (!value.is_object()) continue;
      auto field = [&](const char* name) {
        const json& f = value.contains(name) ? value[name] : json();
        // Narrowed to float and widened again, so 0.1 arrives as about 0.100000001; missing fields
        // count as 0.
        const float v = static_cast<float>(ZPPluginParamHelper::getFloatValue(f, 0));
        return static_cast<double>(v);
      };
      double rect[4] = {field("x"), field("y"), field("w"), field("h")};
      inv.setArgument(rect, sizeof rect, i);
    } else if (type == "string") {
      if (value.is_string()) inv.setObjectArgument(NSString::stringWithString(value.get<std::string>()), i);
    } else if (type == "null") {
      // Clears the slot as object, text and raw bytes, since the entry does not say which form the
      // declared type reads.
      inv.setObjectArgument(nullptr, i);
      inv.setTextArgument(std::nullopt, i);
      inv.setArgument(nullptr, 0, i);
    } else if (type == "number" || type == "boolean") {
      // The script's tag only selects this branch; the bytes follow the declared type. A declared
      // type without a numeric form leaves the slot alone.
      if (auto bytes = JSNumberValue2PtrAlloc(value, declared)) inv.setArgument(bytes->data(), bytes->size(), i);
    } else if (type == "struct") {
      auto object = std::dynamic_pointer_cast<ZPStruct>(value.is_string() ? objectForKey(value.get<std::string>()) : nullptr);
      // Never reads past the kept bytes; a shorter value is zero-filled.
      if (object) inv.setArgument(object->ptr(), object->length(), i);
    } else if (type == "block" || type.starts_with("@block")) {
      std::string raw = entry["type"].get<std::string>();
      std::string encoding;
      // Takes what stands between the parentheses: "@block(@L^B)" has 12 characters, so substr(7,
      // 4) gives "@L^B". The size test keeps size - 8 from wrapping below zero.
      if (type.starts_with("@block(") && raw.size() > 7) encoding = raw.substr(7, raw.size() - 8);
      std::string callbackId = ZPPluginParamHelper::callbackIdValue(value);
      if (!callbackId.empty()) inv.setObjectArgument(makeBlock(std::move(encoding), std::move(callbackId)), i);
    }
  }
}

// Chooses the answer form by the first character of the return type. Nil objects answer {},
// strings go by value, and other objects and structures stay native under a new key.
json ZPInvocation::__getReturnInvocation(const NSInvocation& inv) {
  const std::string& type = inv.methodSignature()->methodReturnType();
  char c = type.empty() ? '\0' : type[0];
  const auto& cell = inv.returnValue();
  switch (c) {
    case '@':
    case '#': {
      if (!cell.object) return json::object();
      if (auto text = std::dynamic_pointer_cast<NSString>(cell.object)) return toJsBaseType(lossyText(text->value()));
      return toJsObjectType(cell.object);
    }
    case 'B': return toJsBaseType(returned<bool>(inv));
    case 'c': return toJsBaseType(returned<int8_t>(inv));
    case 'C': return toJsBaseType(returned<uint8_t>(inv));
    case 's': return toJsBaseType(returned<int16_t>(inv));
    case 'S': return toJsBaseType(returned<uint16_t>(inv));
    case 'i': return toJsBaseType(returned<int32_t>(inv));
    case 'I': return toJsBaseType(returned<uint32_t>(inv));
    case 'q': return toJsBaseType(returned<int64_t>(inv));
    case 'Q': return toJsBaseType(returned<uint64_t>(inv));
    case 'f': return toJsBaseType(static_cast<double>(returned<float>(inv)));
    case 'd': return toJsBaseType(returned<double>(inv));
    case '*':
      // A null C string is a nil object.
      if (!cell.text) return json::object();
      return toJsBaseType(lossyText(*cell.text));
    case '{': {
      // Sized by the signature: a shorter result is padded with zeros and a longer one is cut.
      std::vector<uint8_t> bytes(inv.methodSignature()->methodReturnLength(), 0);
      if (!bytes.empty() && !cell.bytes.empty())
        std::memcpy(bytes.data(), cell.bytes.data(), std::min(bytes.size(), cell.bytes.size()));
      auto key = __trackObject(ZPStruct::structWithPtr(std::move(bytes)));
      if (!key) return nullptr;
      return json{{"type", "struct"}, {"value", *key}};
    }
    default: return toJsBaseType(returned<int32_t>(inv));
  }
}

// The body holds the bridge weakly, so a block that outlives its bridge does nothing when called.
// Its argument layout comes from the page's encoding text, and an empty encoding reports an empty
// list.
std::shared_ptr<NSBlock> ZPInvocation::makeBlock(std::string encoding, std::string callbackId) {
  std::weak_ptr<ZPInvocation> weak = weakAs<ZPInvocation>();
  auto body = [weak, encoding, callbackId](NSInvocation& inv) {
    auto self = weak.lock();
    if (!self) return;
    json list = json::array();
    size_t index = 1;  // 0 is the block
    // i walks the encoding while index walks the arguments, and they part at '^'. With "@L^B" the
    // '^' is argument 3 and also consumes the B, so the page gets two entries.
    for (size_t i = 0; i < encoding.size(); ++i, ++index) {
      const auto& cell = inv.argument(index);
      switch (encoding[i]) {
        case '@': {
          // NSNull stands in for nil because classNameOf needs an object to read.
          std::shared_ptr<NSObject> object = cell.object ? cell.object : NSNull::null();
          auto key = self->__trackObject(object);
          list.push_back(json{{"type", "object"}, {"className", objc::classNameOf(*object)}, {"value", key ? json(*key) : json()}});
          break;
        }
        case 'B': {
          bool value = false;
          inv.getArgument(&value, sizeof value, index);
          list.push_back(json{{"type", "base"}, {"value", value}});
          break;
        }
        case 'L': {
          uint64_t value = 0;
          inv.getArgument(&value, sizeof value, index);
          list.push_back(json{{"type", "base"}, {"value", value}});
          break;
        }
        case '^': ++i; break;  // the pointee's character goes with it
        // An unlisted character adds no entry, yet its argument is still counted, so later ones
        // line up.
        default: break;
      }
    }
    SystemLog::write("value--" + callbackId);
    auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, list);
    // A block can run many times, as in an enumeration, so the callback must survive its first
    // answer.
    result.setKeepCallback(true);
    self->toCallback(callbackId, result.toJSONString());
  };
  return std::make_shared<NSBlock>(encoding, body);
}
