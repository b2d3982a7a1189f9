#pragma once
// The app's category on the navigation controller: rotation follows the engine's lock, and
// the orientations are the root container's (portrait for any other top controller).
#include <cstdint>

class ClassTable;
class UINavigationController;

bool UINavigationController_Orient_shouldAutorotate(UINavigationController& nav);
int64_t UINavigationController_Orient_supportedInterfaceOrientations(UINavigationController& nav);
void registerUINavigationControllerOrient(ClassTable& table);
