#pragma once
// Writes plain values as a keyed archive (NSKeyedArchiver's binary property list), the form
// that NSKeyedUnarchiver reads back into the same JSON. A pure function; any thread may call.
//
// object -> NSDictionary; array -> NSArray; string -> NSString; numbers and booleans as
// themselves; {"$data": "<base64>"} -> NSData; null -> "$null". With `codedObjects`, an
// object whose "$class" is a text is an instance of that class (what its encodeWithCoder
// wrote): its other keys are its fields, numbers and booleans stored in place.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"

// A value nested too deeply, data that is not Base64 or a text with NUL -> NSError
// ("NSCocoaErrorDomain", 4866).
Result<std::vector<uint8_t>> archivedDataWithRootObject(const nlohmann::json& rootObject, bool codedObjects = false);
