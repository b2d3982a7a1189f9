#pragma once
// Base of objects that take part in event handling (the app delegate, views, controllers).
#include "platform/runtime/NSObject.h"

class UIResponder : public NSObject {};
