#pragma once
// Property lists (XML and binary) read into and written from JSON values, for stored data
// such as preferences and keyed archives. Pure functions; any thread may call.
//
// Mapping: dict <-> object, array <-> array, string <-> string, integer <-> integer,
// real <-> float, boolean <-> bool, data <-> {"$data": "<base64>"}, uid <-> {"CF$UID": n}.
// A date reads as a float of seconds since 1970 and so writes back as a real.
// Integers are signed 64-bit both ways.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NSError.h"

enum class PropertyListFormat { XML, Binary };

// Seconds from 1970-01-01 to 2001-01-01, the platform's reference date.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

// True for the {"$data": "<base64>"} form of a data value.
bool isPropertyListData(const nlohmann::json& value);

// Parses an XML or binary property list, telling them apart by the content.
// Malformed input -> NSError (domain "NSCocoaErrorDomain", code 3840).
Result<nlohmann::json> propertyListFromData(const std::vector<uint8_t>& bytes);

// Writes `value` in `format`. A value a property list cannot hold (null, an unsigned
// integer above INT64_MAX, "$data" that is not base64) -> NSError ("NSCocoaErrorDomain",
// code 3851).
Result<std::vector<uint8_t>> dataFromPropertyList(const nlohmann::json& value, PropertyListFormat format);
