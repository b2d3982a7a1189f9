#pragma once
// The base of a reader's outputs: hands out samples one at a time, in time order, until
// there are none (null). One thread at a time reads an output; its reader owns it.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/media/CMSampleBuffer.h"

class AVAssetReader;

class AVAssetReaderOutput {
 public:
  virtual ~AVAssetReaderOutput() = default;

  virtual std::string mediaType() const = 0;
  // Samples are never copied here. Off, a video output decodes into buffers it uses again
  // once every holder of a sample has let its picture go (an export's pump); on (the
  // default), each picture is a buffer of its own.
  bool alwaysCopiesSampleData() const { return alwaysCopiesSampleData_; }
  void setAlwaysCopiesSampleData(bool copies) { alwaysCopiesSampleData_ = copies; }

  // The next sample; null at the end, after a failure (the reader's status says which) or
  // once reading was cancelled.
  std::shared_ptr<CMSampleBuffer> copyNextSampleBuffer();

 protected:
  // Called by the reader as it starts, with what is read (clipped to the asset).
  virtual std::optional<NSError> prepare(const CMTimeRange& window) = 0;
  // The next sample, none at the end; a failure fills `error`.
  virtual std::shared_ptr<CMSampleBuffer> produce(std::optional<NSError>& error) = 0;

 private:
  friend class AVAssetReader;
  std::weak_ptr<AVAssetReader> reader_;  // set when added
  bool ended_ = false;
  bool alwaysCopiesSampleData_ = true;
};
