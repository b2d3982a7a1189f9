#pragma once
// A small sequential task runner: its steps run one after another, each once the one before
// has completed with success; the first failure ends the chain with that error, and success
// after the last step. The completions it gives its steps point at it weakly. Made with
// std::make_shared; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/runtime/NSObject.h"

class XTask;

class XTaskExecute : public NSObject {
 public:
  ~XTaskExecute() override;

  void addTask(std::shared_ptr<XTask> task);
  const std::vector<std::shared_ptr<XTask>>& taskQueues() const { return tasks_; }
  // Keeps the two blocks and runs the first step.
  void runSucess(std::function<void()> sucess, std::function<void(const NSError&)> failed);
  // Runs the step at the current index.
  void run();

 private:
  std::vector<std::shared_ptr<XTask>> tasks_;
  int64_t currentIndex_ = 0;
  std::function<void()> sucess_;
  std::function<void(const NSError&)> failed_;
};
