/*
 * Registers both sensor classes in one table, accelerometer first, then proximity.
 */
#include "plugins/core/sensors/ZPSensors.h"

#include "plugins/core/sensors/ZPAccelerometer.h"
#include "plugins/core/sensors/ZPProximity.h"

void registerZPSensors(ClassTable& table) {
  registerZPAccelerometer(table);
  registerZPProximity(table);
}
