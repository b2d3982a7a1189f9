/*
 * Turns script values into the raw bytes a libffi call expects, one value per argument object.
 * Setting the encoding allocates zeroed storage, fromValue() keeps a copy of the script value and
 * writes it there through from(), and storage() and ffi_type() then supply what the call interface
 * needs. The return-value flag enlarges the storage, so it has to be set before the encoding. The
 * static functions flatten structure encodings into member lists and lay them out with the same
 * size table.
 */
#include "plugins/core/invocation/ZPFFIArgument.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <ffi.h>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/SystemLog.h"

namespace {
// Script numbers are doubles; out-of-range values saturate instead of being undefined.
int64_t toInt64(double v) {
  // NaN compares false with both limits below and would otherwise reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  // The literal is 2^63, one more than the largest int64_t; the test is >= because 2^63 itself
  // would overflow the cast.
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}
uint64_t toUInt64(double v) {
  // Values at or below -1 keep their two's complement bits, so -1 becomes 18446744073709551615;
  // between -1 and 0 the last cast truncates to 0.
  if (std::isnan(v) || v <= -1) return static_cast<uint64_t>(toInt64(v));
  if (v >= 1.8446744073709552e19) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

// The type the caller casts to decides how many bytes are written, and they must fit the storage.
// memcpy asks no alignment of the byte buffer.
template <class T>
void put(void* storage, T value) {
  std::memcpy(storage, &value, sizeof value);
}

// Void has size 1 in the table but cannot be a structure member, hence the second test.
bool isSimple(char c) { return ZPFFIArgument::sizeOfTypeEncoding(c) > 0 && c != 'v'; }
}  // namespace

int64_t ZPFFIArgument::sizeOfTypeEncoding(char c) {
  switch (c) {
    case 'c': case 'C': case 'B': case 'v': return 1;
    case 's': case 'S': return 2;
    case 'i': case 'I': case 'f': return 4;
    case 'l': case 'L': case 'q': case 'Q': case 'd': case '@': case '#': case '*': case ':': case '^': return 8;
    default: return -1;
  }
}

int64_t ZPFFIArgument::alignmentOfTypeEncoding(char c) {
  if (c == 'v') return -1;
  return sizeOfTypeEncoding(c);
}

_ffi_type* ZPFFIArgument::ffi_typeForTypeEncoding(char c) {
  switch (c) {
    case 'c': case 'B': return &ffi_type_sint8;
    case 'C': return &ffi_type_uint8;
    case 's': return &ffi_type_sint16;
    case 'S': return &ffi_type_uint16;
    case 'i': case 'l': return &ffi_type_sint32;
    case 'I': case 'L': return &ffi_type_uint32;
    case 'q': return &ffi_type_sint64;
    case 'Q': return &ffi_type_uint64;
    case 'f': return &ffi_type_float;
    case 'd': return &ffi_type_double;
    case '@': case '#': case '*': case ':': case '^': return &ffi_type_pointer;
    case 'v': return &ffi_type_void;
    default: return nullptr;
  }
}

bool ZPFFIArgument::setTypeEncoding(char encoding) {
  if (sizeOfTypeEncoding(encoding) < 0) {
    SystemLog::write(std::string("Bad type encoding ") + encoding);
    return false;
  }
  typeEncoding_ = encoding;
  // The size is fixed here from the flags as they stand; a later change of isReturnValue_ has no
  // effect until storage is allocated again.
  allocateStorage();
  return true;
}

void ZPFFIArgument::allocateStorage() {
  if (!typeEncoding_) {
    SystemLog::write("No type encoding set in ZPFFIArgument");
    return;
  }
  int64_t size = 0;
  if (typeEncoding_ == '{') {
    size = sizeOfStructure(structureTypeEncoding_);
    if (size >= 0) size += 4;
  } else {
    size = sizeOfTypeEncoding(typeEncoding_);
    // libffi can write a whole register for a narrow integer result, so a return value gets at
    // least 8 bytes: 's' needs 2 and receives 8.
    if (size >= 0 && isReturnValue_ && size < 8) size = 8;
  }
  if (size < 0) {
    SystemLog::write(std::string("Can't handle type ") + typeEncoding_);
    return;
  }
  storage_.assign(static_cast<size_t>(size), 0);
}

void* ZPFFIArgument::storage() {
  // Refreshed on each call, since a new allocation can move the buffer. In the indirect cases the
  // caller gets the address of this member, so the argument must stay in place while that address
  // is used.
  storagePointer_ = storage_.data();
  if (isOutArgument_ || (typeEncoding_ == '{' && !pointerTypeEncoding_.empty())) return &storagePointer_;
  return storage_.data();
}

bool ZPFFIArgument::fromValue(const ZPFFIValue& value) {
  if (storage_.empty()) return false;
  // Copied before converting: for '*' and ':' the storage receives a pointer into the string held
  // by value_, valid until the next fromValue() or the end of this object.
  value_ = value;
  const std::string& full = !structureTypeEncoding_.empty() ? structureTypeEncoding_ : pointerTypeEncoding_;
  if (static_cast<int64_t>(storage_.size()) < sizeOfTypeEncoding(typeEncoding_)) return false;
  return from(value_, typeEncoding_, full, storage_.data());
}

_ffi_type* ZPFFIArgument::ffi_type() const {
  if (!typeEncoding_) return nullptr;
  if (!pointerTypeEncoding_.empty()) return &ffi_type_pointer;
  return ffi_typeForTypeEncoding(typeEncoding_);
}

void ZPFFIArgument::cleanUp() {
  storage_.clear();
  storage_.shrink_to_fit();
  storagePointer_ = nullptr;
}

bool ZPFFIArgument::from(const ZPFFIValue& value, char encoding, const std::string& full, void* storage) {
  if (!storage) return false;
  const auto& j = value.json;
  auto number = [&]() -> std::optional<double> {
    if (!ZPPluginParamHelper::isNumber(j)) return std::nullopt;
    return ZPPluginParamHelper::getFloatValue(j, 0);
  };
  switch (encoding) {
    case 'c': case 'C': case 's': case 'S': case 'i': case 'I': case 'l': case 'L': case 'q': case 'Q': case 'f': case 'd':
    case 'B': {
      auto n = number();
      if (!n) return false;
      switch (encoding) {
        // Narrow integers pass through int64_t and keep their low bits: 300 stored as 'c' is 300 -
        // 256 = 44. A direct cast from an out-of-range double would be undefined.
        case 'c': put(storage, static_cast<int8_t>(toInt64(*n))); break;
        case 'C': put(storage, static_cast<uint8_t>(toInt64(*n))); break;
        case 'B': put(storage, static_cast<uint8_t>(*n != 0)); break;
        case 's': put(storage, static_cast<int16_t>(toInt64(*n))); break;
        case 'S': put(storage, static_cast<uint16_t>(toInt64(*n))); break;
        case 'i': case 'I': put(storage, static_cast<int32_t>(toInt64(*n))); break;
        case 'l': case 'q': put(storage, toInt64(*n)); break;
        case 'L': case 'Q': put(storage, toUInt64(*n)); break;
        case 'f': put(storage, static_cast<float>(*n)); break;
        default: put(storage, *n); break;
      }
      return true;
    }
    // A missing object is stored as a null pointer and still counts as success.
    case '@':
    case '#': put(storage, value.object.get()); return true;
    case '*':
    case ':': {
      if (!j.is_string()) return false;
      put(storage, j.get_ref<const std::string&>().c_str());
      return true;
    }
    case '^':
      // Pointers are accepted by the start of their full encoding alone, and null is stored
      // whatever the script sent.
      if (!full.starts_with("^{OpaqueJSValue")) return false;
      put(storage, static_cast<void*>(nullptr));
      return true;
    default: return false;
  }
}

std::optional<std::vector<std::string>> ZPFFIArgument::typeEncodingsFromStructureTypeEncoding(const std::string& encoding) {
  size_t parsed = 0;
  return typeEncodingsFromStructureTypeEncoding(encoding, &parsed);
}

std::optional<std::vector<std::string>> ZPFFIArgument::typeEncodingsFromStructureTypeEncoding(const std::string& encoding,
                                                                                              size_t* parsedCount) {
  std::vector<std::string> members;
  int depth = 0;
  size_t i = 0;
  while (i < encoding.size()) {
    char c = encoding[i];
    if (c == '{') {
      ++depth;
      // Jumps over the structure's name, whose letters could pass for members: in "{S={P=ii}d}"
      // the walk goes from 0 to 3 and from 3 to 6, then collects i, i and d.
      auto eq = encoding.find('=', i);
      auto close = encoding.find('}', i);
      i = (eq != std::string::npos && (close == std::string::npos || eq < close)) ? eq + 1 : i + 1;  // pass the name
      continue;
    }
    if (c == '}') {
      --depth;
      ++i;
      // The outermost brace has closed. The count is the index just after it, 11 in the example
      // above, and it is not written on failure.
      if (depth == 0) {
        if (parsedCount) *parsedCount = i;
        return members;
      }
      continue;
    }
    if (c == '^') {  // one member, whatever it points to
      size_t start = i++;
      // A pointed-to structure is taken whole by counting its braces, so the members inside it do
      // not enter the layout.
      if (i < encoding.size() && encoding[i] == '{') {
        int inner = 0;
        do {
          if (encoding[i] == '{') ++inner;
          else if (encoding[i] == '}') --inner;
          ++i;
        } while (i < encoding.size() && inner > 0);
      } else if (i < encoding.size()) {
        ++i;
      }
      members.push_back(encoding.substr(start, i - start));
      continue;
    }
    if (isSimple(c)) members.emplace_back(1, c);
    ++i;
    if (depth == 0) break;  // not a structure
  }
  SystemLog::write("Could not parse structure type encodings for " + encoding);
  return std::nullopt;
}

size_t ZPFFIArgument::alignPtr(size_t offset, const std::string& encoding) {
  int64_t alignment = encoding.empty() ? -1 : alignmentOfTypeEncoding(encoding[0]);
  // Rounds up to a multiple of the alignment: offset 1 before 'd' gives (1 + 7) / 8 * 8 = 8.
  // Encodings without an alignment leave the offset alone.
  if (alignment <= 1) return offset;
  return (offset + alignment - 1) / alignment * alignment;
}

size_t ZPFFIArgument::advancePtr(size_t offset, const std::string& encoding) {
  int64_t size = encoding.empty() ? -1 : sizeOfTypeEncoding(encoding[0]);
  return size > 0 ? offset + static_cast<size_t>(size) : offset;
}

int64_t ZPFFIArgument::sizeOfStructure(const std::string& encoding) {
  auto members = typeEncodingsFromStructureTypeEncoding(encoding);
  if (!members) return -1;
  size_t offset = 0;
  for (const auto& member : *members) offset = advancePtr(alignPtr(offset, member), member);
  return static_cast<int64_t>(offset);
}
