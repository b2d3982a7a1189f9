#pragma once
// Registers the location feature's classes with the class table: the geolocation plugin, the
// location providers (made by class name, then `init`), ZPLocationServerManager and
// ZPLocationHelper with the class operations the runtime core calls by name; and the maps
// feature with its map views and shapes.
class ClassTable;

void registerZPLocation(ClassTable& table);
