/*
 * Collects the change requests made while a block runs. A PHChangeBlockScope on the stack makes
 * itself the thread's current scope; each factory reserves an identifier, builds a request and
 * adds it to that scope, from which requests() later hands the list out. With no scope on the
 * thread the factories return null.
 */
#include "platform/media/PHAssetChangeRequest.h"

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/MediaFileURL.h"

namespace {
// One per thread, so blocks running on different threads do not mix their requests.
thread_local PHChangeBlockScope* tCurrentScope = nullptr;
}  // namespace

// Scopes nest: the inner one collects until it ends, then the outer one resumes. They must
// therefore end in reverse order, on the thread that made them.
PHChangeBlockScope::PHChangeBlockScope() : outer_(tCurrentScope) { tCurrentScope = this; }
PHChangeBlockScope::~PHChangeBlockScope() { tCurrentScope = outer_; }

PHAssetChangeRequest::PHAssetChangeRequest(std::string localIdentifier)
    : placeholder_(std::make_shared<PHObjectPlaceholder>(std::move(localIdentifier))) {}

bool PHAssetChangeRequest::registerInChangeBlock(const std::shared_ptr<PHAssetChangeRequest>& request) {
  if (!tCurrentScope) return false;
  tCurrentScope->requests_.push_back(request);
  return true;
}

std::shared_ptr<PHAssetChangeRequest> PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(
    const std::string& url) {
  auto request = std::make_shared<PHAssetChangeRequest>(SimulatedPhotoLibrary::current().reserveIdentifier());
  // The resource holds a path, not the bytes; the file is not read here.
  request->resources_.push_back({PHAssetResourceType::Photo, pathOfFileURL(url), {}, {}});
  return registerInChangeBlock(request) ? request : nullptr;
}

std::shared_ptr<PHAssetChangeRequest> PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(
    const std::string& url) {
  auto request = std::make_shared<PHAssetChangeRequest>(SimulatedPhotoLibrary::current().reserveIdentifier());
  request->resources_.push_back({PHAssetResourceType::Video, pathOfFileURL(url), {}, {}});
  return registerInChangeBlock(request) ? request : nullptr;
}

std::shared_ptr<PHAssetCreationRequest> PHAssetCreationRequest::creationRequestForAsset() {
  auto request = std::make_shared<PHAssetCreationRequest>(SimulatedPhotoLibrary::current().reserveIdentifier());
  // Registered while still without resources; the scope shares the object, so those added later
  // are seen too.
  return registerInChangeBlock(request) ? request : nullptr;
}

void PHAssetCreationRequest::addResourceWithType(PHAssetResourceType type, const std::string& fileURL,
                                                 const PHAssetResourceCreationOptions& options) {
  resources_.push_back({type, pathOfFileURL(fileURL), {}, options});
}

void PHAssetCreationRequest::addResourceWithType(PHAssetResourceType type, std::vector<uint8_t> data,
                                                 const PHAssetResourceCreationOptions& options) {
  resources_.push_back({type, {}, std::move(data), options});
}
