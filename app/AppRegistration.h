#pragma once
// Registers every class of the app with the runtime's class table: the app delegate, the
// categories, the classes the core looks up by name and every plugin. main calls it once
// before the application starts.
class ClassTable;

void registerAppClasses(ClassTable& table);

class HostLineRegistry;
// Fills the host's line registry from every layer's registration function; main calls it
// once before the application starts.
void registerAppHostLines(HostLineRegistry& lines);
