/*
 * Turns a page's rectangle object into points by reading four fields in turn through one table.
 * The first field that cannot be read ends the call with the zero rectangle, so a partly read one
 * is never returned.
 */
#include "platform/core/base/ZPPluginParamHelper.h"

#include <cmath>

#include "platform/core/base/JLParse.h"

CGRect ZPPluginParamHelper::getValueFromJSRect(const nlohmann::json& value, CGSize withReferenceSize, bool* error) {
  auto fail = [&] {
    if (error) *error = true;
    return CGRectZero;
  };
  if (!value.is_object()) return fail();
  struct Field {
    const char* key;
    double reference;
    double fallback;
    double out = 0;
  };
  // The order must match the CGRectMake call below. Each field carries its own axis: with a width
  // of 200, "10%" for left is 20.
  Field fields[] = {{"left", withReferenceSize.width, 0},
                    {"top", withReferenceSize.height, 0},
                    {"width", withReferenceSize.width, withReferenceSize.width},
                    {"height", withReferenceSize.height, withReferenceSize.height}};
  for (auto& f : fields) {
    const auto& given = member(value, f.key);
    // An explicit null counts as missing and takes the fallback.
    if (given.is_null()) {
      f.out = f.fallback;
      continue;
    }
    auto length = JL_Parse_GetMeasurement(given, f.reference);
    if (!length || !std::isfinite(*length)) return fail();
    f.out = *length;
  }
  if (error) *error = false;
  return CGRectMake(fields[0].out, fields[1].out, fields[2].out, fields[3].out);
}
