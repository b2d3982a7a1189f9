#pragma once
// Reads keyed archives (NSKeyedArchiver's binary or XML property lists) of plain Foundation
// values into JSON. A pure function; any thread may call.
//
// NSDictionary, NSMutableDictionary -> object (entries whose key is not a string are dropped);
// NSArray, NSMutableArray, NSSet -> array; NSString, NSMutableString -> string; numbers and
// booleans as themselves; NSData, NSMutableData -> {"$data": "<base64>"}; "$null" -> null;
// NSDate -> float of seconds since 1970.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"

// The archive's root object. Another archiver, a missing root, a reference out of range, a
// reference cycle, nesting too deep or any other class -> NSError ("NSCocoaErrorDomain", 4864).
Result<nlohmann::json> unarchiveObjectWithData(const std::vector<uint8_t>& bytes);

// Secure decoding of named classes: as above, and instances of the classes in `classes` as
// objects whose "$class" names the class, each field decoded (the form
// archivedDataWithRootObject writes with codedObjects). Any other class is refused.
Result<nlohmann::json> unarchivedObjectOfClasses(const std::set<std::string>& classes,
                                                 const std::vector<uint8_t>& bytes);
