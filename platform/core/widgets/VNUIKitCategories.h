#pragma once
// The core's categories on the UI framework's classes. Main thread only.
#include <cstdint>
#include <memory>

class UIApplication;
class UIViewController;

// The status-bar style the application shows: the on-screen controller's where controllers
// decide the bar (system 7 on), else the application-wide style.
int64_t vn_getStatusBarStyle(const UIApplication& application);
// The controller on screen: from the key window's root, through presented controllers and
// the tops of navigation stacks; null when there is no key window.
std::shared_ptr<UIViewController> vn_findCurrentShowingViewController();
