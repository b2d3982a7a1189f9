/*
 * Runs queued steps in order by handing each a completion that either advances the index and
 * starts the next step or reports the end through one of two kept blocks. Steps are added before
 * the run starts, and the index is never reset, so a runner serves one pass.
 */
#include "plugins/location/XTaskExecute.h"

#include "plugins/location/XTask.h"

XTaskExecute::~XTaskExecute() = default;

void XTaskExecute::addTask(std::shared_ptr<XTask> task) {
  if (tasks_.empty()) tasks_.reserve(2);
  if (task) tasks_.push_back(std::move(task));
}

void XTaskExecute::runSucess(std::function<void()> sucess, std::function<void(const NSError&)> failed) {
  sucess_ = std::move(sucess);
  failed_ = std::move(failed);
  run();
}

void XTaskExecute::run() {
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<int64_t>(tasks_.size())) return;
  auto task = tasks_[static_cast<size_t>(currentIndex_)];
  // The step stores this completion and the runner owns the step, so a strong capture would form a
  // cycle.
  std::weak_ptr<XTaskExecute> weak = selfAs<XTaskExecute>();
  task->mainInContext(selfAs<XTaskExecute>(), [weak](bool failed, const std::optional<NSError>& error) {
    // Held while the blocks run: they may drop the last other reference.
    auto self = weak.lock();
    if (!self) return;
    if (failed) {
      if (self->failed_) self->failed_(error.value_or(NSError{}));
      return;
    }
    // Advanced before run(), which reads it: with two steps, 0 becomes 1 and starts the second,
    // then 1 becomes 2 and reports success.
    ++self->currentIndex_;
    if (self->currentIndex_ < static_cast<int64_t>(self->tasks_.size())) self->run();
    else if (self->sucess_) self->sucess_();
  });
}
