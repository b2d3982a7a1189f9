#pragma once
// The sample app's engine running in this process on a scratch sandbox, started as the app
// starts it, for benchmarks that call features as a page does. Main thread only; one
// engine at a time, destroyed with this object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class BenchEngine {
 public:
  explicit BenchEngine(const std::string& sandbox);
  ~BenchEngine();
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  bool started() const { return started_; }
  // An asynchronous call of page "bench"; runs until idle and answers the last answer's
  // JSON text (empty when none came; its size only when larger than 4 KiB).
  std::string callAndWait(const std::string& feature, const std::string& action, const nlohmann::json& args);
  // A synchronous call's text, or none.
  std::optional<std::string> callSync(const std::string& feature, const std::string& action,
                                      const nlohmann::json& args);
  // The file a page path ("_doc/x") names.
  std::string systemPath(const std::string& pagePath) const;
  // The page's documents folder ("_doc/"), made when missing; empty when the engine did not
  // start or the folder cannot be made.
  std::string documentsFolder() const;
  // Answers received so far, and the last one's JSON text (as callAndWait answers it).
  int64_t answerCount() const;
  std::string lastAnswer() const;

  class Recorder;

 private:
  std::shared_ptr<Recorder> recorder_;
  bool started_ = false;
};
