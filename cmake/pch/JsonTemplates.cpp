/*
 * Passes an empty kind, turning the header's extern declarations into instantiation definitions.
 */
#include "cmake/pch/JsonTemplates.h"

namespace nlohmann::detail {
VEXO_JSON_TEMPLATES()
}  // namespace nlohmann::detail
