#pragma once
// The audio feature: entry actions that name a recorder or player sub-action, and the
// recorders, which record through the optional recording module "ZPRecord" (found by class
// name) into WAV, AAC, MP3 (encoded while recording) or AMR (converted at stop) and answer
// the file's page path at stop; and the players (one ZPPlayerContext per page id, events to
// the page's listeners, synchronous getters), which pause on the device's interruptions.
// Actions run on the main thread; conversions on global queues answer through the main
// queue. Owned by the core, one per page.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"

class AVPlayerItem;
class ClassTable;
struct AppBundle;
struct ZPAudioRecording;
class ZPPlayerContext;

class ZPAudio : public ZPPlugin {
 public:
  ~ZPAudio() override;

  // ---- entry actions: arguments [sub-action name, inner array] ----
  void RecorderExecMethod(const ZPMethod& command);
  void AudioExecMethod(const ZPMethod& command);
  ZPSyncResult AudioSyncExecMethod(const ZPMethod& command);

  // ---- recorder sub-actions ----
  void Recorder_record(const nlohmann::json& params);  // [recorder id, callback id, options]
  void Recorder_pause(const nlohmann::json& params);   // [recorder id]
  void Recorder_stop(const nlohmann::json& params);    // [recorder id]

  // Stops every recording module that records and forgets all recordings.
  void closeRecorder();
  void setRecordCategory();
  void setRecordCategoryWithOption(int64_t options);

  // ---- player sub-actions (the players' own file) ----
  ZPSyncResult Player_Sync_CreatePlayer(const nlohmann::json& params);  // [id, options]
  void Player_addEventListener(const nlohmann::json& params);           // [id, event, callback id]
  void Player_removeEventListener(const nlohmann::json& params);        // [id, event]
  void Player_play(const nlohmann::json& params);                       // [id, callback id]
  void Player_pause(const nlohmann::json& params);                      // [id]
  void Player_resume(const nlohmann::json& params);                     // [id]
  void Player_stop(const nlohmann::json& params);                       // [id]
  void Player_close(const nlohmann::json& params);                      // [id]
  void Player_seekTo(const nlohmann::json& params);                     // [id, seconds]
  void Player_setStyles(const nlohmann::json& params);                  // [id, options]
  void Player_playbackRate(const nlohmann::json& params);               // [id, rate]
  void Player_setRoute(const nlohmann::json& params);                   // [id, route]
  void Player_setSessionCategory(const nlohmann::json& params);         // [id, category]
  ZPSyncResult Player_Sync_getDuration(const nlohmann::json& params);
  ZPSyncResult Player_Sync_getPosition(const nlohmann::json& params);
  ZPSyncResult Player_Sync_getPaused(const nlohmann::json& params);
  ZPSyncResult Player_Sync_getBuffered(const nlohmann::json& params);
  ZPSyncResult Player_Sync_getVolume(const nlohmann::json& params);
  ZPSyncResult Player_Sync_getStyles(const nlohmann::json& params);  // [id] or [id, name]

  // ---- player helpers ----
  // Resolves "src" to a URL (remote, file, or the WAV an AMR file converts to); nothing
  // with a load error reported. The block may run later, on the main queue.
  void getPlayURLWithPlayerContext(const std::shared_ptr<ZPPlayerContext>& context,
                                   std::function<void(std::optional<std::string> url)> handleBlock);
  void _pausePlayer(ZPPlayerContext& context);
  void player(ZPPlayerContext& context, double seekToTime, bool onEvent);
  void sendEventListener(const std::string& event, const std::string& message, ZPPlayerContext& context);
  void sendErrorEventListenerWithCode(int64_t code, ZPPlayerContext& context);
  void setAudioCategory();
  void closePlayer();
  void listenerInterruption();
  void removeListenerInterruption();
  void handleInterruption(int64_t type);
  void audioRouteChangeListenerCallback(int64_t reason);
  void playbackFinished(const std::shared_ptr<AVPlayerItem>& item);
  void observeValueForKeyPath(const std::string& keyPath, const std::shared_ptr<AVPlayerItem>& item);
  std::string errorMsgWithCode(int64_t code) override;

  // Tests: the player under an id, or null.
  std::shared_ptr<ZPPlayerContext> TEST_player(const std::string& id) const;
  const std::string& catType() const { return catType_; }

  // The help link of the missing-module answer: the bundle setting "recordModuleHelpLink".
  static std::string recordModuleHelpLink();
  // Tests: the class name the module is looked up by ("ZPRecord").
  static void TEST_setRecordModuleClassName(std::string name);

 private:
  // Runs `format` with the name in slot 0 on slot 1; whether the sub-action exists.
  bool execSubAction(const char* format, const ZPMethod& command);
  void beginRecording(const std::string& recorderId, const std::string& callbackId, const nlohmann::json& options,
                      std::shared_ptr<NSObject> module);
  void conventToMp3(const std::shared_ptr<ZPAudioRecording>& record);
  std::string pagePath(const std::string& sysPath) const;
  std::shared_ptr<ZPPlayerContext> contextFor(const nlohmann::json& params) const;
  std::shared_ptr<ZPPlayerContext> contextOfItem(const AVPlayerItem* item) const;
  // Makes the item for the URL current and observed; answers whether there was one.
  bool usePlayURL(const std::shared_ptr<ZPPlayerContext>& context, const std::string& url);

  // main thread
  std::optional<std::map<std::string, std::shared_ptr<ZPAudioRecording>>> m_pRecorderDic;
  std::optional<std::map<std::string, std::shared_ptr<ZPPlayerContext>>> m_pPlayerDic;
  bool isListenerInterruption = false;
  bool isReadyToPlay = false;
  std::string catType_;
  std::string lastEvent;
};

void registerZPAudio(ClassTable& table);
// The player sub-actions' selectors; part of registerZPAudio.
template <class T>
class ClassBuilder;
void addZPAudioPlayerMethods(ClassBuilder<ZPAudio>& builder);
// Registers the recording module when the bundle's settings list "record" in "modules".
void registerRecordModuleWhenPackaged(ClassTable& table, const nlohmann::json& bundleSettings);
// The same for the bundle named by the process arguments (zeliArgv).
void registerRecordModuleWhenPackaged(ClassTable& table);
