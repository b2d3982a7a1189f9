#pragma once
// Registers the login feature's manager and providers; the app calls it at start-up.
class ClassTable;

void registerProviderClasses(ClassTable& table);
