#pragma once
// One typed argument of a call interface: its type encoding, owned storage and libffi type.
// Also the type table of encodings (size, alignment, call-interface type) and the walk of
// structure encodings. One thread at a time; the caller owns it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/NSObject.h"

struct _ffi_type;  // libffi's type descriptor, kept out of this header

// A script value, or an object taken from the bridge's table for "@" and "#".
struct ZPFFIValue {
  nlohmann::json json;
  std::shared_ptr<NSObject> object;
};

class ZPFFIArgument : public NSObject {
 public:
  ~ZPFFIArgument() override { cleanUp(); }

  char typeEncoding() const { return typeEncoding_; }
  // False (and "Bad type encoding %c" in the system log) for a character of unknown size;
  // otherwise keeps it and allocates storage.
  bool setTypeEncoding(char encoding);
  const std::string& structureTypeEncoding() const { return structureTypeEncoding_; }
  void setStructureTypeEncoding(std::string encoding) { structureTypeEncoding_ = std::move(encoding); }
  const std::string& pointerTypeEncoding() const { return pointerTypeEncoding_; }
  void setPointerTypeEncoding(std::string encoding) { pointerTypeEncoding_ = std::move(encoding); }
  bool isReturnValue() const { return isReturnValue_; }
  void setIsReturnValue(bool value) { isReturnValue_ = value; }
  bool isOutArgument() const { return isOutArgument_; }
  void setIsOutArgument(bool value) { isOutArgument_ = value; }

  void allocateStorage();
  // The storage, or the address of the storage pointer for an out argument (and for a
  // structure with a pointer encoding).
  void* storage();
  size_t storageSize() const { return storage_.size(); }
  // Converts a script value into the storage; the argument keeps the value alive.
  bool fromValue(const ZPFFIValue& value);
  _ffi_type* ffi_type() const;
  void cleanUp();

  static int64_t sizeOfTypeEncoding(char encoding);       // -1 when none
  static int64_t alignmentOfTypeEncoding(char encoding);  // -1 when none
  static _ffi_type* ffi_typeForTypeEncoding(char encoding);  // null when none
  // The members of a structure encoding ("{S={P=ii}d}" gives i, i, d); empty when the braces
  // do not balance.
  static std::optional<std::vector<std::string>> typeEncodingsFromStructureTypeEncoding(const std::string& encoding);
  static std::optional<std::vector<std::string>> typeEncodingsFromStructureTypeEncoding(const std::string& encoding,
                                                                                        size_t* parsedCount);
  static size_t alignPtr(size_t offset, const std::string& encoding);
  static size_t advancePtr(size_t offset, const std::string& encoding);
  // The members laid out in order, each aligned; no padding at the end. -1 when unparsable.
  static int64_t sizeOfStructure(const std::string& encoding);
  // Stores `value` as `encoding` into `storage` (of the encoding's size). Pointers stored
  // point into `value`, which the caller keeps alive. False when refused.
  static bool from(const ZPFFIValue& value, char encoding, const std::string& fullTypeEncoding, void* storage);

 private:
  char typeEncoding_ = 0;
  std::string structureTypeEncoding_;
  std::string pointerTypeEncoding_;
  bool isReturnValue_ = false;
  bool isOutArgument_ = false;
  std::vector<uint8_t> storage_;
  void* storagePointer_ = nullptr;  // what an out argument's storage() points at
  ZPFFIValue value_;                // kept alive for pointers into it
};
