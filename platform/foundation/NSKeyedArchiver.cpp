/*
 * Flattens a JSON value into a table of objects that refer to each other by index, then writes
 * that table as a binary property list. Encoder::encode chooses a form by the value's type and
 * recurses through the container methods, each returning the index of its own entry. An error at
 * any depth is passed straight up and ends the archive. archive() empties the encoder, so it comes
 * last.
 */
#include "platform/foundation/NSKeyedArchiver.h"

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/PropertyList.h"

using nlohmann::json;

namespace {

constexpr int64_t kCoderInvalidValueError = 4866;
constexpr size_t kMaxEncodeDepth = 256;
constexpr const char* kNull = "$null";

NSError invalid(const std::string& why) {
  return NSError::make("NSCocoaErrorDomain", kCoderInvalidValueError, "The value cannot be archived (" + why + ").");
}

json uid(size_t index) { return json{{"CF$UID", index}}; }

// Builds $objects: index 0 is "$null", class descriptions are written once each.
class Encoder {
 public:
  // Entry 0 must exist before anything else is added, since encode answers index 0 for a null.
  explicit Encoder(bool codedObjects) : codedObjects_(codedObjects) { objects_.push_back(kNull); }

  Result<size_t> encode(const json& value, size_t depth) {
    // The root has depth 0, so depth 256 is still accepted and 257 refused, which bounds the
    // recursion.
    if (depth > kMaxEncodeDepth) return invalid("nested too deeply");
    if (value.is_null()) return size_t(0);
    if (value.is_string() && value.get_ref<const std::string&>() == kNull) {
      // A plain "$null" in $objects would read back as null.
      return add(json{{"NS.string", kNull}, {"$class", uid(classIndex("NSString"))}});
    }
    // Data is itself a JSON object, so it has to be recognised before the object branches below,
    // which would write it as a dictionary.
    if (value.is_string() || value.is_number() || value.is_boolean() || isPropertyListData(value)) return add(value);
    if (value.is_array()) return encodeArray(value, depth);
    if (codedObjects_ && value.is_object() && value.contains("$class") && value["$class"].is_string())
      return encodeInstance(value, depth);
    if (value.is_object()) return encodeDictionary(value, depth);
    return invalid("unsupported value");
  }

  json archive(size_t root) && {
    return json{{"$version", 100000},
                {"$archiver", "NSKeyedArchiver"},
                {"$top", {{"root", uid(root)}}},
                {"$objects", std::move(objects_)}};
  }

 private:
  Result<size_t> encodeArray(const json& value, size_t depth) {
    const size_t index = add(nullptr);  // the container comes before its elements, as the platform writes it
    json items = json::array();
    for (const auto& item : value) {
      auto child = encode(item, depth + 1);
      if (!child) return child.error();
      items.push_back(uid(child.value()));
    }
    // The entry is reached by index because adding the items may have moved the table's storage; a
    // reference kept from the start could dangle.
    objects_[index] = json{{"NS.objects", std::move(items)}, {"$class", uid(classIndex("NSArray"))}};
    return index;
  }

  // For {"k":"v"} the placeholder takes index 1, the key 2, the value 3 and the NSDictionary
  // description 4, so the root reference is 1. Keys and values are parallel lists, paired by
  // position.
  Result<size_t> encodeDictionary(const json& value, size_t depth) {
    const size_t index = add(nullptr);
    json keys = json::array(), values = json::array();
    for (const auto& [key, item] : value.items()) {
      // Keys pass through encode like other strings, so a key spelled "$null" is wrapped and stays
      // text.
      auto keyIndex = encode(key, depth + 1);
      if (!keyIndex) return keyIndex.error();
      auto child = encode(item, depth + 1);
      if (!child) return child.error();
      keys.push_back(uid(keyIndex.value()));
      values.push_back(uid(child.value()));
    }
    objects_[index] =
        json{{"NS.keys", std::move(keys)}, {"NS.objects", std::move(values)}, {"$class", uid(classIndex("NSDictionary"))}};
    return index;
  }

  // A coded object: scalars in place, everything else by reference, as keyed coders write.
  Result<size_t> encodeInstance(const json& value, size_t depth) {
    const size_t index = add(nullptr);
    json fields = json::object();
    for (const auto& [key, item] : value.items()) {
      // The class text is replaced after the loop by a reference to its description.
      if (key == "$class") continue;
      if (item.is_number() || item.is_boolean()) {
        fields[key] = item;
        continue;
      }
      auto child = encode(item, depth + 1);
      if (!child) return child.error();
      fields[key] = uid(child.value());
    }
    fields["$class"] = uid(classIndex(value["$class"].get<std::string>()));
    objects_[index] = std::move(fields);
    return index;
  }

  size_t add(json value) {
    objects_.push_back(std::move(value));
    return objects_.size() - 1;
  }

  // Returns the index of the class's description, adding it on first use. It can therefore grow
  // objects_.
  size_t classIndex(const std::string& name) {
    auto found = classes_.find(name);
    if (found != classes_.end()) return found->second;
    const size_t index = add(json{{"$classname", name}, {"$classes", {name, "NSObject"}}});
    classes_.emplace(name, index);
    return index;
  }

  const bool codedObjects_;
  json objects_ = json::array();
  std::map<std::string, size_t> classes_;
};

}  // namespace

Result<std::vector<uint8_t>> archivedDataWithRootObject(const json& rootObject, bool codedObjects) {
  Encoder encoder(codedObjects);
  auto root = encoder.encode(rootObject, 0);
  if (!root) return root.error();
  auto bytes = dataFromPropertyList(std::move(encoder).archive(root.value()), PropertyListFormat::Binary);
  // Wrapped again so that a failure in the property list writer reaches the caller with the same
  // domain and code as one from the encoder.
  if (!bytes) return invalid(bytes.error().localizedDescription());
  return bytes;
}
