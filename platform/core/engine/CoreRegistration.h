#pragma once
// Registers the core's and the platform's classes that the app and the pages reach by name,
// and the host lines the core serves (what happens to windows, native pages, the phone's
// model).
class ClassTable;
class HostLineRegistry;

void registerCoreClasses(ClassTable& table);
void registerCoreHostLines(HostLineRegistry& lines);
