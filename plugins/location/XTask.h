#pragma once
// One step of a task runner (XTaskExecute): the runner starts it with mainInContext and the
// step ends it exactly once with complete, success without an error. Subclasses call the base
// mainInContext first. Main thread only; the runner owns its steps.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/runtime/NSObject.h"

class XTaskExecute;

class XTask : public NSObject {
 public:
  using Result = std::function<void(bool failed, const std::optional<NSError>& error)>;
  ~XTask() override = default;

  virtual void mainInContext(const std::shared_ptr<XTaskExecute>& context, Result result);
  // Calls the completion: failed when an error is given.
  void complete(const std::optional<NSError>& error);

 private:
  Result result_;
};
