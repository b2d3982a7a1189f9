/*
 * Rebuilds plain JSON from a keyed archive by following references from the root entry through the
 * $objects table. decodeRef resolves a reference, decodeObject applies the limits and returns
 * scalars, and decodeClass picks a reader by class name, which calls decodeRef again for its
 * children. One Decoder serves one archive, because its cycle marks and value count span the whole
 * walk. The first error ends the decoding and is returned in place of a partial result.
 */
#include "platform/foundation/NSKeyedUnarchiver.h"

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/PropertyList.h"

using nlohmann::json;

namespace {

constexpr int64_t kCoderReadCorruptError = 4864;
constexpr size_t kMaxDecodeDepth = 256;
// Shared references are decoded once per use, so a small archive could ask for an
// exponentially large result; cap the values produced.
constexpr size_t kMaxValues = size_t(1) << 20;

NSError corrupt(const std::string& why) {
  return NSError::make("NSCocoaErrorDomain", kCoderReadCorruptError,
                       "The data couldn't be read because it isn't in the correct format (" + why + ").");
}

// Property lists read UIDs as {"CF$UID": n}.
std::optional<uint64_t> uidOf(const json& value) {
  // Exactly one key is required, so an object that merely contains CF$UID among others is not
  // taken for a reference.
  if (!value.is_object() || value.size() != 1) return std::nullopt;
  auto it = value.find("CF$UID");
  if (it == value.end() || !it->is_number_integer()) return std::nullopt;
  // The integer test above accepts signed and unsigned numbers alike. A negative one is refused
  // here because the conversion to uint64_t would turn it into a huge index.
  if (!it->is_number_unsigned() && it->get<int64_t>() < 0) return std::nullopt;
  return it->get<uint64_t>();
}

class Decoder {
 public:
  Decoder(const json& objects, const std::set<std::string>& classes)
      : objects_(objects), classes_(classes), onPath_(objects.size(), false) {}

  // `ref` must be a UID into $objects.
  Result<json> decodeRef(const json& ref, size_t depth) {
    auto uid = uidOf(ref);
    if (!uid) return corrupt("expected an object reference");
    return decodeObject(*uid, depth);
  }

 private:
  Result<json> decodeObject(uint64_t uid, size_t depth) {
    // The range test comes first because the next line indexes onPath_ with the same number.
    if (uid >= objects_.size()) return corrupt("reference out of range");
    if (onPath_[uid]) return corrupt("reference cycle");
    if (depth > kMaxDecodeDepth) return corrupt("nested too deeply");
    // Counts each visit, not each distinct object. If each array holds two references to the next,
    // 20 levels make 1,048,575 values and pass, while a 21st level exceeds the cap of 1,048,576.
    if (++produced_ > kMaxValues) return corrupt("too many values");

    const json& object = objects_[uid];
    if (object.is_string()) {
      // A bare "$null" reads as null at whatever index it stands, not just at 0.
      if (object.get_ref<const std::string&>() == "$null") return json(nullptr);
      return object;
    }
    if (object.is_number() || object.is_boolean() || isPropertyListData(object)) return object;
    if (!object.is_object()) return corrupt("unexpected value in $objects");

    auto name = className(object);
    if (!name) return corrupt("object without a class");
    // The mark is set only while the object's children are decoded. An object that reaches itself
    // finds it set, whereas two neighbours sharing one object both succeed because it is cleared
    // in between. Scalars need no mark, as they lead nowhere.
    onPath_[uid] = true;
    auto result = decodeClass(*name, object, depth);
    onPath_[uid] = false;
    return result;
  }

  Result<json> decodeClass(const std::string& name, const json& object, size_t depth) {
    if (name == "NSDictionary" || name == "NSMutableDictionary") return decodeDictionary(object, depth);
    if (name == "NSArray" || name == "NSMutableArray" || name == "NSSet") return decodeArray(object, depth);
    if (name == "NSString" || name == "NSMutableString") {
      // The archiver stores the text "$null" in place under this key, and it is returned
      // untouched, so it stays text. By reference it would come back as null and fail the string
      // test.
      auto text = inlineOrRef(object, "NS.string", depth);
      if (!text) return text;
      if (!text.value().is_string()) return corrupt("NS.string is not a string");
      return text;
    }
    if (name == "NSData" || name == "NSMutableData") {
      auto data = inlineOrRef(object, "NS.data", depth);
      if (!data) return data;
      if (!isPropertyListData(data.value())) return corrupt("NS.data is not data");
      return data;
    }
    if (name == "NSDate") {
      auto time = inlineOrRef(object, "NS.time", depth);
      if (!time) return time;
      if (!time.value().is_number()) return corrupt("NS.time is not a number");
      // Archived dates count seconds from the start of 2001. The result is a plain number of
      // seconds since 1970, with nothing left to mark it as a date.
      return json(time.value().get<double>() + kSecondsFrom1970To2001);
    }
    // The built-in names are tested before the allowed set, so listing one of them there changes
    // nothing. A name in neither group is an error, not a skipped value.
    if (classes_.count(name)) return decodeInstance(name, object, depth);
    return corrupt("unsupported class " + name);
  }

  Result<json> decodeInstance(const std::string& name, const json& object, size_t depth) {
    json out = json::object();
    for (const auto& [key, item] : object.items()) {
      if (key == "$class") continue;
      // What is not a reference is copied as it stands, which covers the numbers and booleans a
      // coder writes in place.
      if (!uidOf(item)) {
        out[key] = item;
        continue;
      }
      auto value = decodeRef(item, depth + 1);
      if (!value) return value;
      out[key] = std::move(value).value();
    }
    // Puts the class name back as text, the form in which the archiver accepts a coded object.
    out["$class"] = name;
    return out;
  }

  Result<json> decodeDictionary(const json& object, size_t depth) {
    auto keys = object.find("NS.keys");
    auto values = object.find("NS.objects");
    // Keys and values are paired by position, so lists of different length are refused before the
    // loop indexes both.
    if (keys == object.end() || values == object.end() || !keys->is_array() || !values->is_array() ||
        keys->size() != values->size()) {
      return corrupt("malformed dictionary");
    }
    json out = json::object();
    for (size_t i = 0; i < keys->size(); ++i) {
      auto key = decodeRef((*keys)[i], depth + 1);
      if (!key) return key;
      auto value = decodeRef((*values)[i], depth + 1);
      if (!value) return value;
      // JSON keys must be text, so a pair with another kind of key is left out. Its value has been
      // decoded by then, so an error inside it still fails the whole read. Of equal keys the later
      // one wins.
      if (key.value().is_string()) out[key.value().get<std::string>()] = std::move(value).value();
    }
    return out;
  }

  // Also serves NSSet, whose members come out as an array in stored order.
  Result<json> decodeArray(const json& object, size_t depth) {
    auto items = object.find("NS.objects");
    if (items == object.end() || !items->is_array()) return corrupt("malformed array");
    json out = json::array();
    for (const auto& ref : *items) {
      auto item = decodeRef(ref, depth + 1);
      if (!item) return item;
      out.push_back(std::move(item).value());
    }
    return out;
  }

  // Scalar fields are written in place, but a reference to one reads the same.
  Result<json> inlineOrRef(const json& object, const char* key, size_t depth) {
    auto it = object.find(key);
    if (it == object.end()) return corrupt(std::string("missing ") + key);
    if (uidOf(*it)) return decodeRef(*it, depth + 1);
    return *it;
  }

  // Follows $class to its description and takes the name from there. A broken link on the way
  // gives an empty result, which decodeObject reports as corrupt data.
  std::optional<std::string> className(const json& object) const {
    auto cls = object.find("$class");
    if (cls == object.end()) return std::nullopt;
    auto uid = uidOf(*cls);
    if (!uid || *uid >= objects_.size()) return std::nullopt;
    const json& description = objects_[*uid];
    if (!description.is_object()) return std::nullopt;
    auto name = description.find("$classname");
    if (name == description.end() || !name->is_string()) return std::nullopt;
    return name->get<std::string>();
  }

  // Both references are borrowed, so the table and the class set must outlive the decoder.
  const json& objects_;
  const std::set<std::string>& classes_;
  std::vector<bool> onPath_;  // objects being decoded on the current path; a revisit is a cycle
  size_t produced_ = 0;
};

}  // namespace

Result<json> unarchivedObjectOfClasses(const std::set<std::string>& classes, const std::vector<uint8_t>& bytes) {
  auto plist = propertyListFromData(bytes);
  if (!plist) return corrupt("not a property list");
  const json& archive = plist.value();
  if (!archive.is_object()) return corrupt("not an archive");
  auto archiver = archive.find("$archiver");
  // A value that is not a string also compares unequal, so it is refused here without a type test.
  if (archiver == archive.end() || *archiver != "NSKeyedArchiver") return corrupt("not an NSKeyedArchiver archive");
  auto objects = archive.find("$objects");
  if (objects == archive.end() || !objects->is_array()) return corrupt("missing $objects");
  auto top = archive.find("$top");
  if (top == archive.end() || !top->is_object()) return corrupt("missing $top");
  auto root = top->find("root");
  if (root == top->end()) return corrupt("missing root");
  // The decoder is a temporary that lives for this one expression, while the property list it
  // refers to stays alive in plist. The result is built from copies and does not depend on either.
  return Decoder(*objects, classes).decodeRef(*root, 0);
}

// With an empty set, just the built-in collection, string, data and date classes decode; an
// archive holding another class is refused.
Result<json> unarchiveObjectWithData(const std::vector<uint8_t>& bytes) { return unarchivedObjectOfClasses({}, bytes); }
