#pragma once
// Registers the sensor features' classes (accelerometer and proximity) with the class table.
class ClassTable;

void registerZPSensors(ClassTable& table);
