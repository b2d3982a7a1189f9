#pragma once
// Registers the login and payment features' managers, providers and channels, and the
// mini-program adapter; the app calls it at start-up.
class ClassTable;

void registerProviderClasses(ClassTable& table);
