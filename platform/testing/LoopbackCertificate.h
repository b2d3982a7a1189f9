#pragma once
// A self-signed TLS certificate and its key, made fresh for a test and written as PEM files:
// serve with them (httplib::SSLServer) and trust the certificate as a client's CA file.
// The test's thread owns it.
#include <string>

class LoopbackCertificate {
 public:
  // `folder` must exist; `altNames` are the certificate's subject alternative names in
  // OpenSSL's form ("IP:127.0.0.1,DNS:localhost").
  LoopbackCertificate(const std::string& folder, const std::string& altNames = "IP:127.0.0.1");

  bool isValid() const { return valid_; }
  const std::string& certificatePath() const { return certificatePath_; }
  const std::string& keyPath() const { return keyPath_; }

 private:
  std::string certificatePath_;
  std::string keyPath_;
  bool valid_ = false;
};
