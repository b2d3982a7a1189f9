#pragma once
// Registers the core's and the platform's classes that the app and the pages reach by name.
class ClassTable;

void registerCoreClasses(ClassTable& table);
