/*
 * Converts between property lists and JSON by walking the tree recursively, with libplist doing
 * the parsing and encoding of bytes. Reading goes from bytes to a libplist tree and then through
 * toJson; writing goes through toPlist to a tree and then to bytes. Data and UIDs, which JSON
 * lacks, travel as one-key objects that both directions must spell alike. A failure at any depth
 * stops the walk and comes back as a Cocoa error, and the owning pointer frees whatever tree
 * exists by then.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr int64_t kReadCorruptError = 3840;   // NSPropertyListReadCorruptError
constexpr int64_t kWriteInvalidError = 3851;  // NSPropertyListWriteInvalidError
// Deeper nesting is hostile input; stop before the stack does.
constexpr int kMaxPlistDepth = 512;

NSError readError(const std::string& why) {
  return NSError::make("NSCocoaErrorDomain", kReadCorruptError,
                       "The data couldn't be read because it isn't in the correct format (" + why + ").");
}

NSError writeError(const std::string& why) {
  return NSError::make("NSCocoaErrorDomain", kWriteInvalidError, "Property list invalid for format (" + why + ").");
}

// plist_free releases a node with all its children, so owning the root is enough to free the tree
// on every return path.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// ---- base64, for the {"$data": ...} form ----

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as a 24-bit chunk and cuts it into four 6-bit indexes. A short last
// group is filled with zero bits and marked with '='. The bytes 00 FF 68 69 give "AP9o" and then
// "aQ==": the lone 69 splits into 26 ('a') and 16 ('Q').
std::string base64Encode(const uint8_t* bytes, size_t size) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    uint32_t chunk = uint32_t(bytes[i]) << 16;
    if (i + 1 < size) chunk |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < size) chunk |= bytes[i + 2];
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

// Standard alphabet; the trailing '=' may be left out.
std::optional<std::string> base64Decode(std::string_view text) {
  size_t padding = 0;
  // At most two '=' are taken off. A third one stays in the text and is refused below, as it is
  // not in the alphabet.
  while (padding < 2 && !text.empty() && text.back() == '=') {
    text.remove_suffix(1);
    ++padding;
  }
  // Padding that is present must complete a group of four, so "aQ==" and "aQ" pass but "aQ=" does
  // not. One character left over carries 6 bits, too few for a byte.
  if ((padding && (text.size() + padding) % 4 != 0) || text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    size_t index = kAlphabet.find(c);
    if (index == std::string_view::npos) return std::nullopt;
    // Old bits may run off the top, because only the lowest `bits` bits are still needed. For "aQ"
    // the buffer becomes 26 * 64 + 16 = 1680 with 12 bits; shifting right by 4 gives 105, the byte
    // 69 in hex.
    buffer = (buffer << 6) | uint32_t(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// ---- property list -> JSON ----

std::optional<NSError> toJson(plist_t node, json& out, int depth) {
  // The root has depth 0 and each container adds one, so a node 512 levels below the root is still
  // read.
  if (depth > kMaxPlistDepth) return readError("nested too deeply");
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      out = value != 0;
      return std::nullopt;
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // libplist hands signed integers over in two's complement.
      out = static_cast<int64_t>(value);
      return std::nullopt;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      out = value;
      return std::nullopt;
    }
    case PLIST_STRING: {
      char* value = nullptr;
      plist_get_string_val(node, &value);
      out = value ? std::string(value) : std::string();
      // The string is a copy that libplist allocated for the caller, so it has to be freed here.
      std::free(value);
      return std::nullopt;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);  // since 2001-01-01
      // Moves the date from the 2001 epoch to the 1970 one: 599627045 + 978307200 = 1577934245,
      // which is 2020-01-02 03:04:05.
      out = double(sec) + double(usec) / 1e6 + kSecondsFrom1970To2001;
      return std::nullopt;
    }
    case PLIST_DATA: {
      char* value = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &value, &length);
      // A null buffer counts as length 0, so the encoder never reads through it and the result is
      // an empty "$data" string.
      out = json{{"$data", base64Encode(reinterpret_cast<const uint8_t*>(value), value ? length : 0)}};
      std::free(value);
      return std::nullopt;
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      out = json{{"CF$UID", value}};
      return std::nullopt;
    }
    case PLIST_ARRAY: {
      out = json::array();
      uint32_t size = plist_array_get_size(node);
      for (uint32_t i = 0; i < size; ++i) {
        json item;
        if (auto error = toJson(plist_array_get_item(node, i), item, depth + 1)) return error;
        out.push_back(std::move(item));
      }
      return std::nullopt;
    }
    case PLIST_DICT: {
      out = json::object();
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      std::optional<NSError> error;
      // Ends either when the iterator yields no value or when a child fails. Both ways leave
      // through the line that frees the iterator, which an early return would leak.
      while (!error) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!value) {
          std::free(key);
          break;
        }
        json item;
        error = toJson(value, item, depth + 1);
        if (!error) out[key ? key : ""] = std::move(item);
        // The key is a fresh copy on each step and is freed even when its value failed to convert.
        std::free(key);
      }
      std::free(iter);
      return error;
    }
    default:
      return readError("unexpected node");
  }
}

// ---- JSON -> property list ----

// The one-key objects that stand for data and UIDs; anything else is a dictionary.
const json* specialValue(const json& object, const char* key) {
  // The size check keeps real dictionaries intact: {"CF$UID":1,"other":2} has two keys and stays a
  // dictionary.
  if (object.size() != 1) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// nlohmann stores a parsed 5 as unsigned but a C++ int 5 as signed, so both kinds have to be
// accepted.
bool isNonNegativeInteger(const json& value) {
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0);
}

Result<PlistPtr> toPlist(const json& value, int depth) {
  if (depth > kMaxPlistDepth) return writeError("nested too deeply");
  switch (value.type()) {
    case json::value_t::boolean:
      return PlistPtr(plist_new_bool(value.get<bool>() ? 1 : 0));
    case json::value_t::number_integer:
      // The cast keeps the bits: -42 becomes 18446744073709551574, and the cast in toJson turns
      // that back into -42.
      return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.get<int64_t>())));
    case json::value_t::number_unsigned: {
      uint64_t number = value.get<uint64_t>();
      // Above this bound the bits would be those of a negative number; 2^63 would read back as
      // -2^63.
      if (number > uint64_t(std::numeric_limits<int64_t>::max())) return writeError("integer out of range");
      return PlistPtr(plist_new_uint(number));
    }
    case json::value_t::number_float:
      return PlistPtr(plist_new_real(value.get<double>()));
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // libplist takes C strings; a NUL would silently cut the text.
      if (text.find('\0') != std::string::npos) return writeError("string with NUL");
      return PlistPtr(plist_new_string(text.c_str()));
    }
    case json::value_t::binary: {
      const auto& bytes = value.get_binary();
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case json::value_t::array: {
      PlistPtr array(plist_new_array());
      for (const auto& item : value) {
        auto child = toPlist(item, depth + 1);
        if (!child) return child.error();
        // release() hands the child to the array, which frees it from then on. If a later item
        // fails, dropping the array frees the children added so far.
        plist_array_append_item(array.get(), child.value().release());
      }
      return array;
    }
    case json::value_t::object: {
      // Text under "$data" commits to data, so bad base64 is an error. Any other type there falls
      // through and is written as an ordinary dictionary.
      if (const json* data = specialValue(value, "$data"); data && data->is_string()) {
        auto bytes = base64Decode(data->get_ref<const std::string&>());
        if (!bytes) return writeError("$data is not base64");
        return PlistPtr(plist_new_data(bytes->data(), bytes->size()));
      }
      // A negative or non-integer value is no UID, and the object is then written as a dictionary.
      if (const json* uid = specialValue(value, "CF$UID"); uid && isNonNegativeInteger(*uid)) {
        return PlistPtr(plist_new_uid(uid->get<uint64_t>()));
      }
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : value.items()) {
        // Keys are passed as C strings too, so a NUL would cut the key short.
        if (key.find('\0') != std::string::npos) return writeError("key with NUL");
        auto child = toPlist(item, depth + 1);
        if (!child) return child.error();
        plist_dict_set_item(dict.get(), key.c_str(), child.value().release());
      }
      return dict;
    }
    default:
      return writeError("null or discarded value");
  }
}

}  // namespace

// Looks at the shape alone and does not decode the text, so a true result does not promise valid
// base64.
bool isPropertyListData(const json& value) {
  if (!value.is_object()) return false;
  const json* data = specialValue(value, "$data");
  return data && data->is_string();
}

Result<json> propertyListFromData(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return readError("no data");
  // The length is passed on as 32 bits; a larger size would wrap in the cast and only part of the
  // input would be parsed.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) return readError("too large");
  plist_t raw = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &raw);
  // Takes ownership before the check. The return code is not used, as a null root already tells
  // that parsing failed.
  PlistPtr root(raw);
  if (!root) return readError("not a property list");
  json out;
  if (auto error = toJson(root.get(), out, 0)) return *error;
  return out;
}

Result<std::vector<uint8_t>> dataFromPropertyList(const json& value, PropertyListFormat format) {
  auto root = toPlist(value, 0);
  if (!root) return root.error();
  char* buffer = nullptr;
  uint32_t length = 0;
  if (format == PropertyListFormat::XML) {
    plist_to_xml(root.value().get(), &buffer, &length);
  } else {
    plist_to_bin(root.value().get(), &buffer, &length);
  }
  if (!buffer) return writeError("encoding failed");
  // Copies the bytes out first, because the buffer belongs to libplist and must go back through
  // the free function that matches the format.
  std::vector<uint8_t> out(buffer, buffer + length);
  if (format == PropertyListFormat::XML) {
    plist_to_xml_free(buffer);
  } else {
    plist_to_bin_free(buffer);
  }
  return out;
}
