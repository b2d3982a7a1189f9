#pragma once
// Writes plain values as a keyed archive (NSKeyedArchiver's binary property list), the form
// that NSKeyedUnarchiver reads back into the same JSON. A pure function; any thread may call.
//
// object -> NSDictionary; array -> NSArray; string -> NSString; numbers and booleans as
// themselves; {"$data": "<base64>"} -> NSData; null -> "$null".
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"

// A value nested too deeply, data that is not Base64 or a text with NUL -> NSError
// ("NSCocoaErrorDomain", 4866).
Result<std::vector<uint8_t>> archivedDataWithRootObject(const nlohmann::json& rootObject);
