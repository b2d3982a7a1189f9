#pragma once
// Change requests of the photo library, made inside a block given to
// PHPhotoLibrary::performChanges: new assets from an image or video file, or from resources
// (a photo or video, from a file or from data), with a creation date. The created asset's
// placeholder knows its identifier at once. A request made outside a change block does
// nothing. The thread running the change block.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class PHAssetResourceType : int64_t { Photo = 1, Video = 2, Audio = 3 };

struct PHAssetResourceCreationOptions {
  bool shouldMoveFile = false;  // a file resource is moved into the library, not copied
  std::string originalFilename;  // the asset's "filename"; a name of the library's when empty
  void setShouldMoveFile(bool move) { shouldMoveFile = move; }
};

class PHObjectPlaceholder {
 public:
  explicit PHObjectPlaceholder(std::string localIdentifier) : localIdentifier_(std::move(localIdentifier)) {}
  const std::string& localIdentifier() const { return localIdentifier_; }

 private:
  const std::string localIdentifier_;
};

class PHAssetChangeRequest {
 public:
  // Null outside a change block.
  static std::shared_ptr<PHAssetChangeRequest> creationRequestForAssetFromImageAtFileURL(const std::string& url);
  static std::shared_ptr<PHAssetChangeRequest> creationRequestForAssetFromVideoAtFileURL(const std::string& url);

  std::optional<double> creationDate() const { return creationDate_; }
  void setCreationDate(double secondsSince1970) { creationDate_ = secondsSince1970; }
  std::shared_ptr<PHObjectPlaceholder> placeholderForCreatedAsset() const { return placeholder_; }

  // One resource of the asset to be: a file (path or file URL) or bytes.
  struct Resource {
    PHAssetResourceType type = PHAssetResourceType::Photo;
    std::string file;
    std::vector<uint8_t> data;
    PHAssetResourceCreationOptions options;
  };
  const std::vector<Resource>& resources() const { return resources_; }

  explicit PHAssetChangeRequest(std::string localIdentifier);
  virtual ~PHAssetChangeRequest() = default;

 protected:
  static bool registerInChangeBlock(const std::shared_ptr<PHAssetChangeRequest>& request);
  std::vector<Resource> resources_;

 private:
  std::optional<double> creationDate_;
  std::shared_ptr<PHObjectPlaceholder> placeholder_;
};

class PHAssetCreationRequest : public PHAssetChangeRequest {
 public:
  // Null outside a change block.
  static std::shared_ptr<PHAssetCreationRequest> creationRequestForAsset();
  void addResourceWithType(PHAssetResourceType type, const std::string& fileURL,
                           const PHAssetResourceCreationOptions& options = {});
  void addResourceWithType(PHAssetResourceType type, std::vector<uint8_t> data,
                           const PHAssetResourceCreationOptions& options = {});
  using PHAssetChangeRequest::PHAssetChangeRequest;
};

// The stand-in's own, for PHPhotoLibrary: the requests of the change block running on this
// thread are collected while the scope lives.
class PHChangeBlockScope {
 public:
  PHChangeBlockScope();
  ~PHChangeBlockScope();
  std::vector<std::shared_ptr<PHAssetChangeRequest>> requests() const { return requests_; }

 private:
  friend class PHAssetChangeRequest;
  PHChangeBlockScope* outer_ = nullptr;
  std::vector<std::shared_ptr<PHAssetChangeRequest>> requests_;
};
