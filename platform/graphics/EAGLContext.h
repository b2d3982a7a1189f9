#pragma once
// Off-screen OpenGL ES contexts and their share groups, as image contexts and GL views take
// them: nothing renders through them here (the image contexts draw with the CPU), they only
// carry their identity and API. Whether the system offers them is a switch tests turn.
// Main thread only.
#include <memory>
#include <string>

class EAGLSharegroup {
 public:
  const std::string& debugLabel() const { return debugLabel_; }
  void setDebugLabel(std::string label) { debugLabel_ = std::move(label); }

 private:
  std::string debugLabel_;
};

class EAGLContext {
 public:
  // kEAGLRenderingAPIOpenGLES2.
  static constexpr int kEAGLRenderingAPIOpenGLES2 = 2;

  EAGLContext(int api, std::shared_ptr<EAGLSharegroup> sharegroup)
      : api_(api), sharegroup_(sharegroup ? std::move(sharegroup) : std::make_shared<EAGLSharegroup>()) {}
  int API() const { return api_; }
  const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return sharegroup_; }

  static bool setCurrentContext(const std::shared_ptr<EAGLContext>& context);
  static std::shared_ptr<EAGLContext> currentContext();

 private:
  int api_;
  std::shared_ptr<EAGLSharegroup> sharegroup_;
};
