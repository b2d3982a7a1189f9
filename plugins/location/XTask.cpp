#include "plugins/location/XTask.h"

void XTask::mainInContext(const std::shared_ptr<XTaskExecute>&, Result result) { result_ = std::move(result); }

void XTask::complete(const std::optional<NSError>& error) {
  // The completion may end the runner, and the runner owns this step.
  auto self = shared_from_this();
  auto result = result_;
  if (result) result(error.has_value(), error);
}
