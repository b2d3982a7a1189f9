/*
 * Builds the description of a payment channel that pages receive and registers the base class by
 * name.
 */
#include "plugins/providers/ZPPlatby.h"

#include "platform/runtime/ClassTable.h"

nlohmann::json ZPPlatby::JSDict() {
  return {{"description", description_}, {"id", type_}, {"serviceReady", serviceReady_}};
}

void registerZPPlatby(ClassTable& table) { table.add<ZPPlatby>("ZPPlatby", "ZPPlugin"); }
