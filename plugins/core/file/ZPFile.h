#pragma once
// The file-system feature: four roots in the sandbox (the app's www, its private documents,
// the public documents and downloads), entries, copy, move and removal, reading and writing
// at a position, metadata, digests, media and image information, and the document picker.
// Every failure is answered with a numbered code. Actions are called on the main thread;
// slow work (sizes, digests, media, downloads, picked documents) runs on global queues and
// answers from there or through the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/ui/UIDocumentPickerDelegate.h"
#include "plugins/core/file/H5CoreImageLoaderDelegate.h"

class ClassTable;

class ZPFile : public ZPPlugin, public H5CoreImageLoaderDelegate, public UIDocumentPickerDelegate {
 public:
  ~ZPFile() override;
  void initWithWebView(std::shared_ptr<QLRCoreAppFrame> webView, std::shared_ptr<QLRCoreApp> appContext) override;
  void onAppUpgradesNoClose() override;

  // The roots, by type 1 to 4 (main thread).
  const std::string& privateWWW() const { return privateWWW_; }
  const std::string& privateDocuments() const { return privateDocuments_; }
  const std::string& publicDocuments() const { return publicDocuments_; }
  const std::string& publicDownloads() const { return publicDownloads_; }
  const std::string& chooseFileCBID() const { return chooseFileCBID_; }
  const std::string& chooseFileSaveFileName() const { return chooseFileSaveFileName_; }

  // ---- entries, roots and paths ----
  void requestFileSystem(const ZPMethod& command);
  void resolveLocalFileSystemURL(const ZPMethod& command);
  void getParent(const ZPMethod& command);
  void getDirectory(const ZPMethod& command);
  void getFile(const ZPMethod& command);
  void copyTo(const ZPMethod& command);
  void moveTo(const ZPMethod& command);
  void remove(const ZPMethod& command);
  void removeRecursively(const ZPMethod& command);
  void readEntries(const ZPMethod& command);
  ZPSyncResult convertLocalFileSystemURL(const ZPMethod& command);
  ZPSyncResult convertAbsoluteFileSystem(const ZPMethod& command);

  // ---- contents ----
  void readAsText(const ZPMethod& command);
  void readAsDataURL(const ZPMethod& command);
  void readAsBase64(const ZPMethod& command);
  void write(const ZPMethod& command);
  void writeAsBinary(const ZPMethod& command);
  void truncate(const ZPMethod& command);
  void getMetadata(const ZPMethod& command);
  void getFileMetadata(const ZPMethod& command);
  void getFileInfo(const ZPMethod& command);
  void getAudioInfo(const ZPMethod& command);
  void getVideoInfo(const ZPMethod& command);
  void getImageInfo(const ZPMethod& command);
  void chooseFile(const ZPMethod& command);

  // ---- helpers ----
  std::string getErrorMeassge(int64_t code) const;
  std::string errorMsgWithCode(int64_t code) override { return getErrorMeassge(code); }
  bool allowRead(const std::string& path) const;
  bool allowWrite(const std::string& path) const;
  nlohmann::json getDirectoryEntry(const std::string& path, bool isDirectory) const;
  static std::string getFSTypeName(int64_t type);
  std::optional<std::string> getFSTypeRoot(int64_t type) const;
  int64_t getFSTypeWithAPath(const std::string& path) const;
  static int64_t getFSTypeWithRPath(const std::string& path);
  static bool canCopyMoveSrc(const std::string& src, const std::string& toDestination);

  // ---- image loader and document picker delegates ----
  void imageLoaded(const std::vector<uint8_t>& data, const std::string& imagePath, int64_t type,
                   const nlohmann::json& userInfo) override;
  void imageloadError(const std::string& error, const nlohmann::json& userInfo) override;
  std::optional<Done> documentPicker(UIDocumentPickerViewController& picker,
                                     const std::vector<std::string>& didPickDocumentsAtURLs) override;
  std::optional<Done> documentPicker(UIDocumentPickerViewController& picker,
                                     const std::string& didPickDocumentAtURL) override;
  std::optional<Done> documentPickerWasCancelled(UIDocumentPickerViewController& picker) override;

 private:
  void setRoots();
  // An error answer of the table: status 2 with the code and its text.
  void answerError(const std::string& callbackId, int64_t code);
  void answerSDKError(const std::string& callbackId, const NSError& error);
  // Reading of contents: the four roots and the runtime's temporary folder.
  bool allowReadContents(const std::string& path) const;
  void doCopyMove(const ZPMethod& command, bool isCopy);
  void getCommon(const ZPMethod& command, bool isDir);
  void doRemove(const std::string& path, const std::string& callbackId);
  // The bytes of an inclusive range, or the whole file; nullopt without a handle.
  std::optional<std::vector<uint8_t>> readRange(const std::string& path, const nlohmann::json& start,
                                                const nlohmann::json& end) const;
  void readAsBase64Form(const ZPMethod& command, bool asDataURL);
  void writeToFile(const std::string& path, const std::vector<uint8_t>& withData, int64_t pos,
                   const std::string& callback);
  // The file's length after the cut; `errorCode` set (and 0 answered) on failure.
  int64_t truncateFile(const std::string& path, int64_t atPosition, int64_t truncateSize, int64_t& errorCode);
  void getMeidaFileInfoWithPath(const std::string& path,
                                std::function<void(const nlohmann::json& info, const std::optional<NSError>& error)> complete);
  void callGetImageInfoCallback(const std::string& callbackId, const std::optional<std::vector<uint8_t>>& image,
                                const std::string& imagePath, int64_t imageType);
  void _downloadDocumentFileWithURLs(const std::optional<std::vector<std::string>>& urls);
  // Main queue: one picked document's target, or a failure; answers once all are in.
  struct PickCollector;
  void collectPicked(const std::shared_ptr<PickCollector>& collector, size_t index, std::optional<std::string> target);
  std::string frameBaseURL() const;

  // main thread only
  std::string privateWWW_, privateDocuments_, publicDocuments_, publicDownloads_;
  std::string chooseFileCBID_, chooseFileSaveFileName_;
};

void registerZPFile(ClassTable& table);
