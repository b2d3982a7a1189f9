// The player half of ZPAudio: page players over AVPlayer, their events and getters, the
// audio category and route, and the interruptions that pause them.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSStringCase.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/VNURLEncode.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/media/audio/VoiceConverter.h"
#include "plugins/media/audio/ZPAudio.h"
#include "plugins/media/audio/ZPPlayerContext.h"
#include "plugins/media/audio/ZPPlayerItemInfo.h"

using nlohmann::json;
using H = ZPPluginParamHelper;

namespace {

// Player ids and callback ids, given as text or number.
std::string idText(const json& value) { return H::callbackIdValue(value); }

// A number, or a text that reads as one.
std::optional<double> numeric(const json& value) {
  // Text is read up to the first character that does not belong to the number: "12.5" gives 12.5
  // and "3s" gives 3. Text without a leading number throws and gives nothing. "inf" and "nan" do
  // parse, so callers that need a finite value must test for it.
  if (H::isNumber(value)) return H::getFloatValue(value, 0);
  if (!value.is_string()) return std::nullopt;
  try {
    size_t used = 0;
    const std::string text = value.get<std::string>();
    double v = std::stod(text, &used);
    if (used == 0) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}


std::string fileURL(const std::string& path) { return "file://" + path; }

}  // namespace

// The codes set in this half of the class have their own texts; the rest are left to the base
// class.
std::string ZPAudio::errorMsgWithCode(int64_t code) {
  const char* key = nullptr;
  switch (code) {
    case -3: key = "The media cannot be opened"; break;
    case -4: key = "The file does not exist"; break;
    case -5: key = "The media cannot be played"; break;
    case -6: key = "The media cannot be loaded"; break;
    case -99: key = "Unknown error"; break;
  }
  return key ? VNLocalizable::devLocalizedStringForKey(key) : ZPPlugin::errorMsgWithCode(code);
}

// Null stands for no players, an empty id or an unknown id, and callers turn it into a no-op or a
// default value. The shared pointer keeps the player alive for the whole call, even if it leaves
// the map meanwhile.
std::shared_ptr<ZPPlayerContext> ZPAudio::contextFor(const json& params) const {
  if (!m_pPlayerDic) return nullptr;
  const std::string id = idText(H::at(params, 0));
  if (id.empty()) return nullptr;
  auto it = m_pPlayerDic->find(id);
  return it == m_pPlayerDic->end() ? nullptr : it->second;
}

// Finds the player by the identity of its current item. An item that has been replaced belongs to
// no player any more, so its late notifications are dropped.
std::shared_ptr<ZPPlayerContext> ZPAudio::contextOfItem(const AVPlayerItem* item) const {
  if (!m_pPlayerDic || !item) return nullptr;
  for (const auto& [id, context] : *m_pPlayerDic)
    if (context->player && context->player->currentItem().get() == item) return context;
  return nullptr;
}

// Wraps the id in an array so that tests use the same lookup as page calls.
std::shared_ptr<ZPPlayerContext> ZPAudio::TEST_player(const std::string& id) const { return contextFor(json::array({id})); }

// ---- creating ----

ZPSyncResult ZPAudio::Player_Sync_CreatePlayer(const json& params) {
  const std::string id = idText(H::at(params, 0));
  // Bad arguments get the same null answer as a successful creation, but no player is made.
  if (!params.is_array() || params.size() < 2 || id.empty()) return resultWithNull();
  // The device observers are shared by all players, so they are added with the first one only;
  // removeListenerInterruption clears the flag.
  if (!isListenerInterruption) {
    isListenerInterruption = true;
    listenerInterruption();
  }
  const json& slot = params[1];
  const json options = slot.is_object() ? slot : json::object();

  auto context = std::make_shared<ZPPlayerContext>();
  context->playPath = H::getStringValueInDict(options, "src", "");
  context->delegate = weakAs<ZPAudio>();
  context->startTime = H::getIntValueInDict(options, "startTime", 0);
  context->autoplay = H::getBoolValueInDict(options, "autoplay", false);
  // autoplay is the option the page set and reads back; isNeedPlay is the present wish to play,
  // which play, pause, stop and the end of the media change.
  context->isNeedPlay = context->autoplay;
  context->loop = H::getBoolValueInDict(options, "loop", false);
  context->backgroundControl = H::getBoolValueInDict(options, "backgroundControl", false);
  context->playbackRate = H::getFloatValueInDict(options, "playbackRate", 1);
  context->itemInfo = std::make_shared<ZPPlayerItemInfo>(options, weakAs<ZPAudio>());

  if (!m_pPlayerDic) m_pPlayerDic.emplace();
  (*m_pPlayerDic)[id] = context;  // a second creation under the id replaces the first
  // The category belongs to the plugin, not to one player, so creating a player also resets what
  // Player_setSessionCategory chose before.
  catType_ = "playback";
  setAudioCategory();

  // The player has to exist before the URL is requested, because for remote and ordinary local
  // sources the block below runs before the request returns.
  context->player = AVPlayer::player();
  context->player->setVolume(float(H::getFloatValueInDict(options, "volume", 1)));
  // Play requests then take effect without AVPlayer holding them back to buffer; waiting for data
  // is followed through the item's observed properties instead.
  context->player->setAutomaticallyWaitsToMinimizeStalling(false);
  if (context->backgroundControl) context->configRemoteCommandCenterWithPlayerContext();

  if (!context->playPath.empty()) {
    getPlayURLWithPlayerContext(context, [weak = weakAs<ZPAudio>(), weakContext = std::weak_ptr(context)](
                                             std::optional<std::string> url) {
      auto self = weak.lock();
      auto ctx = weakContext.lock();
      // An empty URL needs no handling here, since the failure was recorded and sent before the
      // block was called.
      if (!self || !ctx || !url) return;
      if (!self->usePlayURL(ctx, *url)) return;
      if (ctx->isNeedPlay) ctx->play();
      // Seeks without "seeking" and "seeked" events, as the page did not ask for this move. A
      // startTime of 0 needs no seek.
      if (ctx->startTime > 0) self->player(*ctx, double(ctx->startTime), false);
    });
  }
  return resultWithNull();
}

bool ZPAudio::usePlayURL(const std::shared_ptr<ZPPlayerContext>& context, const std::string& url) {
  auto item = AVPlayerItem::playerItemWithURL(url);
  if (!item) {
    // The code is only stored here; a later Player_play or a newly added "error" listener reports
    // it.
    context->loadError = -3;
    return false;
  }
  // Notifications find their player through its current item, so the item must be current before
  // it is observed.
  context->player->replaceCurrentItemWithPlayerItem(item);
  context->addPlayerObservers();
  return true;
}

// Calls the block exactly once on each path: directly for remote sources, plain files and early
// failures, later on the main queue for AMR. Callers must therefore be ready for it to run before
// this method returns.
void ZPAudio::getPlayURLWithPlayerContext(const std::shared_ptr<ZPPlayerContext>& context,
                                          std::function<void(std::optional<std::string>)> handleBlock) {
  const std::string& src = context->playPath;
  // The prefix covers "https" as well. Remote sources skip the path mapping and the file checks.
  if (src.rfind("http", 0) == 0) return handleBlock(vn_URLEncode(src));
  auto app = appContext();
  auto frame = JSFrameContext();
  auto path = app ? JLPathUtil::h5Path2SysPath(src, frame ? frame->baseURL() : std::string(), *app) : std::nullopt;
  // Stores the code before sending the event, so a page that adds its "error" listener too late
  // can still be told. It captures by reference and may only be used before this method returns.
  auto fail = [&](int32_t code) {
    context->loadError = code;
    sendErrorEventListenerWithCode(code, *context);
    handleBlock(std::nullopt);
  };
  // A file the page may not read counts as a source that does not map, before its existence shows.
  if (!path || path->empty() || !JLPathUtil::allowsReadPath(*path, *app)) return fail(-5);
  // A directory, or a path whose status cannot be read, counts as missing too and gives -4.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return fail(-4);
  const std::filesystem::path file(*path);
  // The extension is compared in lower case, so "VOICE.AMR" is converted as well.
  if (lowercaseString(file.extension().string()) != ".amr") return handleBlock(fileURL(*path));

  // A unique name for each conversion keeps two players of the same AMR file from writing to one
  // WAV.
  const std::string target =
      JLPathUtil::uniqueFileNameWithPrefix(file.stem().string(), "wav", JLPathUtil::runtimeTmpPath(), true);
  // The context stays alive until the conversion has answered, so a player closed meanwhile
  // still gets its error event.
  DispatchQueue::global()->async([weak = weakAs<ZPAudio>(), ctx = context, source = *path, target,
                                  handleBlock = std::move(handleBlock)] {
    const bool converted = VoiceConverter::amrToWav(source, target);
    // Context state belongs to the main queue, so both outcomes are handed back there.
    DispatchQueue::main()->async([weak, ctx, converted, target, handleBlock] {
      auto self = weak.lock();
      // On success the WAV stays in the temporary directory for the player. In the other cases, a
      // player closed meanwhile included, the file is removed, even when the conversion itself
      // went well.
      if (converted && self && !ctx->isDiscard) return handleBlock(fileURL(target));
      std::error_code ec;
      std::filesystem::remove(target, ec);
      if (self) {
        ctx->loadError = -5;
        self->sendErrorEventListenerWithCode(-5, *ctx);
      }
      // Called even when the plugin is gone; the callers' blocks lock their own weak pointers
      // before touching anything.
      handleBlock(std::nullopt);
    });
  });
}

// ---- listeners and events ----

void ZPAudio::Player_addEventListener(const json& params) {
  auto context = contextFor(params);
  const json& event = H::at(params, 1);
  if (!context || params.size() < 3 || !event.is_string()) return;
  // One callback per event name: adding a listener again replaces the earlier one.
  context->m_listenerList()[event.get<std::string>()] = idText(params[2]);
  // A local source can fail while the player is being created, before the page can add a listener.
  // For a missing file the stored -4 is sent here, as soon as "error" is listened to.
  if (event == "error" && context->loadError != 0) sendErrorEventListenerWithCode(context->loadError, *context);
}

void ZPAudio::Player_removeEventListener(const json& params) {
  auto context = contextFor(params);
  const json& event = H::at(params, 1);
  if (!context || !event.is_string()) return;
  context->m_listenerList().erase(event.get<std::string>());
}

// Drops an event equal to the player's last one, so several code paths may report the same change:
// "play", "play", "pause" reaches the page as "play", "pause". The event is remembered even when
// nobody listens to it.
void ZPAudio::sendEventListener(const std::string& event, const std::string& message, ZPPlayerContext& context) {
  if (event == context.lastEvent) return;
  context.lastEvent = event;
  lastEvent = event;
  auto& listeners = context.m_listenerList();
  auto it = listeners.find(event);
  if (it != listeners.end()) toSucessCallback(it->second, json(message), true);
}

// Errors bypass the repeat check, so two in a row are both sent. Recording "error" as the last
// event lets the following "play" or "waiting" through.
void ZPAudio::sendErrorEventListenerWithCode(int64_t code, ZPPlayerContext& context) {
  context.lastEvent = "error";
  auto& listeners = context.m_listenerList();
  auto it = listeners.find("error");
  if (it != listeners.end()) toSucessCallback(it->second, json{{"code", code}, {"message", errorMsgWithCode(code)}}, true);
}

// ---- observation ----

void ZPAudio::observeValueForKeyPath(const std::string& keyPath, const std::shared_ptr<AVPlayerItem>& item) {
  auto context = contextOfItem(item.get());
  if (!context) return;
  auto& ctx = *context;
  // Starts a player whose data has arrived, if the page still wants it to play. The event is sent
  // only on the change from not playing to playing, and the category is applied before sound
  // starts.
  auto startWanted = [&] {
    if (!ctx.isNeedPlay) return;
    setAudioCategory();
    ctx.play();
    if (!ctx.playing) {
      ctx.playing = true;
      sendEventListener("play", "", ctx);
    }
    ctx.setPlayingCenterInfoWithRate(ctx.playbackRate);
  };
  if (keyPath == "status") {
    switch (item->status()) {
      case AVPlayerItemStatus::ReadyToPlay:
        isReadyToPlay = true;
        // "canplay" goes out before a possible "play", so the page sees them in that order.
        sendEventListener("canplay", "", ctx);
        if (ctx.isNeedPlay) {
          setAudioCategory();
          ctx.play();
          ctx.setPlayingCenterInfoWithRate(ctx.playbackRate);
          if (!ctx.playing) {
            ctx.playing = true;
            sendEventListener("play", "", ctx);
          }
        }
        break;
      case AVPlayerItemStatus::Failed: {
        const std::string domain = item->error() ? item->error()->domain : std::string();
        // Network failures become -6, AVFoundation failures -5, and everything else, an item
        // without an error included, -99.
        const int64_t code = domain == NSURLErrorDomain ? -6 : domain == AVFoundationErrorDomain ? -5 : -99;
        // The page can hear of the failure twice: through the callback of its last Player_play and
        // through its "error" listener.
        if (!ctx.jsCallbackId.empty()) toErrorCallback(ctx.jsCallbackId, code);
        sendErrorEventListenerWithCode(code, ctx);
        ctx.setPlayingCenterInfoWithRate(0);
        break;
      }
      case AVPlayerItemStatus::Unknown:
        sendErrorEventListenerWithCode(-99, ctx);
        ctx.setPlayingCenterInfoWithRate(0);
        break;
    }
  } else if (keyPath == "loadedTimeRanges") {
    const auto& ranges = item->loadedTimeRanges();
    // Takes the end of the first loaded range, in seconds: a range that starts at 0 and holds 12 s
    // gives 12.
    if (!ranges.empty()) ctx.buffered = CMTimeGetSeconds(CMTimeRangeGetEnd(ranges.front()));
    // ready opens seeking and the position, duration and buffered getters. It is set once per
    // filling, so later range updates do not start playback again.
    if (isReadyToPlay && ctx.isCacheFinish() && !ctx.ready) {
      ctx.ready = true;
      startWanted();
    }
  } else if (keyPath == "playbackBufferEmpty") {
    // The notification may also report that the buffer is no longer empty, which needs no action
    // here. isNeedPlay stays untouched below, so playback can continue by itself once data is
    // back.
    if (!item->isPlaybackBufferEmpty()) return;
    ctx.ready = false;
    ctx.playing = false;
    sendEventListener("waiting", "", ctx);
    ctx.setPlayingCenterInfoWithRate(0);
  } else if (keyPath == "playbackLikelyToKeepUp") {
    if (!item->isPlaybackBufferFull()) return;
    ctx.ready = true;
    startWanted();
  }
}

// ---- playing ----

void ZPAudio::Player_play(const json& params) {
  const std::string callbackId = idText(H::at(params, 1));
  if (params.size() < 2 || idText(H::at(params, 0)).empty()) return;
  auto context = contextFor(params);
  // An unknown player is reported through the callback alone, as there is no listener list to use.
  if (!context) return toErrorCallback(callbackId, -99);
  // Set before anything can fail or wait: a source that is still converting starts later because
  // of this flag.
  context->isNeedPlay = true;
  // Kept for the end of playback or a failed item; a later Player_play replaces it.
  context->jsCallbackId = callbackId;
  if (context->loadError != 0) return toErrorCallback(callbackId, context->loadError);
  setAudioCategory();
  context->play();
  auto item = context->player->currentItem();
  // "play" is sent only when sound can really start. Otherwise the page gets "waiting", playing
  // stays as it was, and the observer sends "play" once the data is there.
  if (context->player->status() == AVPlayerStatus::ReadyToPlay && item && item->isPlaybackLikelyToKeepUp()) {
    context->playing = true;
    context->setPlayingCenterInfoWithRate(context->playbackRate);
    sendEventListener("play", "", *context);
  } else {
    sendEventListener("waiting", "", *context);
    context->setPlayingCenterInfoWithRate(0);
  }
}

void ZPAudio::playbackFinished(const std::shared_ptr<AVPlayerItem>& item) {
  auto context = contextOfItem(item.get());
  if (!context) return;
  auto& ctx = *context;
  const std::string answer = QLRPluginResult::resultWithStatus(1, int64_t(0)).toJSONString();
  if (!ctx.jsCallbackId.empty()) toCallback(ctx.jsCallbackId, answer);
  // Rewinds without events, so that the next start, by the loop or by the page, begins at the top.
  player(ctx, 0, false);
  sendEventListener("ended", answer, ctx);
  // The "ended" sent just before is now the last event, so the "play" of each new round is not
  // dropped as a repeat.
  if (ctx.loop) {
    ctx.play();
    ctx.playing = true;
    sendEventListener("play", "", ctx);
    ctx.setPlayingCenterInfoWithRate(ctx.playbackRate);
  } else {
    // Without this, a buffer notification arriving after the end would start the media again.
    ctx.isNeedPlay = false;
    ctx.playing = false;
    ctx.player->pause();
    ctx.setPlayingCenterInfoWithRate(0);
  }
}

// Shared by the page's pause, interruptions and lost output devices. isNeedPlay is cleared first
// so that arriving data does not restart the player, and the event comes last, when the state is
// already that of a paused player.
void ZPAudio::_pausePlayer(ZPPlayerContext& context) {
  context.isNeedPlay = false;
  context.player->pause();
  context.playing = false;
  context.setPlayingCenterInfoWithRate(0);
  sendEventListener("pause", "", context);
}

void ZPAudio::Player_pause(const json& params) {
  if (auto context = contextFor(params)) _pausePlayer(*context);
}

// Keeps the callback id of the last Player_play, so the end of playback still answers that call.
void ZPAudio::Player_resume(const json& params) {
  auto context = contextFor(params);
  if (!context) return;
  context->isNeedPlay = true;
  context->play();
  context->playing = true;
  context->setPlayingCenterInfoWithRate(context->playbackRate);
  sendEventListener("play", "", *context);
}

// Pauses and rewinds but keeps the player, its item and its listeners, so the page can play it
// again.
void ZPAudio::Player_stop(const json& params) {
  auto context = contextFor(params);
  if (!context) return;
  context->isNeedPlay = false;
  context->playing = false;
  context->player->pause();
  context->setPlayingCenterInfoWithRate(0);
  player(*context, 0, false);
  sendEventListener("stop", "", *context);
}

void ZPAudio::Player_close(const json& params) {
  auto context = contextFor(params);
  if (!context) return;
  context->isNeedPlay = false;
  context->playing = false;
  // A closed player must not start once its AMR conversion finishes.
  context->isDiscard = true;
  if (context->ready) context->player->pause();
  context->clearPlayingCenterInfo();
  // The local shared pointer keeps the context alive until this method returns. The key is built
  // the same way as in the lookup, so a player created under "7" is also closed by the number 7.
  m_pPlayerDic->erase(idText(params[0]));
  if (m_pPlayerDic->empty()) m_pPlayerDic.reset();
}

// With onEvent the page sees "seeking" now and "seeked" when the player reports completion; seeks
// made by the plugin itself pass false.
void ZPAudio::player(ZPPlayerContext& context, double seekToTime, bool onEvent) {
  if (onEvent) sendEventListener("seeking", "", context);
  // Rounds to whole steps of 1/600 s: 1.2345 * 600 is 740.7, which becomes 741 and gives 1.235 s.
  const double seconds = std::round(seekToTime * 600) / 600;  // a timescale of 600
  // The seek may finish after the player or the whole plugin has been closed, hence the two weak
  // pointers.
  context.player->seekToTime(seconds, [weak = context.weakAs<ZPPlayerContext>(), self = weakAs<ZPAudio>(), onEvent](bool) {
    auto ctx = weak.lock();
    auto audio = self.lock();
    if (!ctx || !audio) return;
    if (onEvent) audio->sendEventListener("seeked", "", *ctx);
    ctx->setPlayingCenterInfoWithRate(ctx->playbackRate);
  });
}

void ZPAudio::Player_seekTo(const json& params) {
  auto context = contextFor(params);
  // Before the player is ready a seek is ignored and sends no event.
  if (!context || params.size() < 2 || !context->ready) return;
  auto seconds = numeric(params[1]);
  // Text such as "inf" passes the number parser and must not reach the rounding and the player.
  if (seconds && std::isfinite(*seconds)) player(*context, *seconds, true);
}

// ---- options ----

void ZPAudio::Player_setStyles(const json& params) {
  auto context = contextFor(params);
  const json& options = H::at(params, 1);
  if (!context || !options.is_object()) return;
  auto& ctx = *context;
  // Read before "src", because a new source seeks to startTime and may do so before its URL
  // request returns.
  if (options.contains("startTime")) ctx.startTime = H::getIntValueInDict(options, "startTime", 0);
  if (H::isNumber(H::member(options, "autoplay"))) {
    ctx.autoplay = H::getBoolValueInDict(options, "autoplay", false);
    ctx.isNeedPlay = ctx.autoplay;
  }
  const json& src = H::member(options, "src");
  // Naming the present source again does not reload it.
  if (src.is_string() && src.get<std::string>() != ctx.playPath) {
    ctx.playPath = src.get<std::string>();
    // Clears what belonged to the old source. An old loadError would make Player_play refuse the
    // new one, and an old ready flag would allow seeks and getters too early.
    ctx.loadError = 0;
    ctx.ready = false;
    ctx.buffered = 0;
    // The observers have to leave while the old item is still the current one; usePlayURL adds
    // them to the new item.
    ctx.removePlayerObservers();
    ctx.itemInfo = std::make_shared<ZPPlayerItemInfo>(options, weakAs<ZPAudio>());
    ctx.setPlayingCenterInfoDelay(0, true);
    getPlayURLWithPlayerContext(context, [weak = weakAs<ZPAudio>(), weakContext = std::weak_ptr(context),
                                          path = ctx.playPath](std::optional<std::string> url) {
      auto self = weak.lock();
      auto c = weakContext.lock();
      // A later "src" replaced this one while it converted.
      if (!self || !c || !url || c->playPath != path) return;
      // Does not start playback itself: once the new item reports that it can play, the observer
      // starts it if isNeedPlay is set.
      if (!self->usePlayURL(c, *url)) return;
      if (c->startTime > 0) self->player(*c, double(c->startTime), false);
    });
  }
  if (H::isNumber(H::member(options, "loop"))) ctx.loop = H::getBoolValueInDict(options, "loop", false);
  if (H::isNumber(H::member(options, "volume")))
    ctx.player->setVolume(float(H::getFloatValueInDict(options, "volume", 1)));
  if (options.contains("backgroundControl")) {
    ctx.backgroundControl = H::getBoolValueInDict(options, "backgroundControl", false);
    // Turning the option off also removes what the player showed in the system's playback
    // controls.
    if (ctx.backgroundControl) ctx.configRemoteCommandCenterWithPlayerContext();
    else ctx.clearPlayingCenterInfo();
  }
  if (options.contains("playbackRate"))
    ctx.setPlaybackRate(H::getFloatValue(options["playbackRate"], ctx.playbackRate));
}

void ZPAudio::Player_playbackRate(const json& params) {
  auto context = contextFor(params);
  if (!context || params.size() < 2) return;
  context->setPlaybackRate(H::getFloatValue(params[1], context->playbackRate));
}

// Applied again before playback starts, since recording changes the category of the same shared
// session. A name outside these four leaves the session as it is, and "playandrecord" needs the
// recording module to have an effect.
void ZPAudio::setAudioCategory() {
  auto& session = AVAudioSession::sharedInstance();
  if (catType_ == "playandrecord") setRecordCategory();
  else if (catType_ == "playback") session.setCategory(AVAudioSessionCategoryPlayback);
  else if (catType_ == "ambient") session.setCategory(AVAudioSessionCategoryAmbient);
  else if (catType_ == "soloambient") session.setCategory(AVAudioSessionCategorySoloAmbient);
}

void ZPAudio::Player_setSessionCategory(const json& params) {
  // Anything that is not text falls back to "playback". Names are compared in lower case, so
  // "PlayAndRecord" works, and the choice holds for all players whatever id was passed.
  catType_ = "playback";
  const json& category = H::at(params, 1);
  if (category.is_string()) catType_ = lowercaseString(category.get<std::string>());
  setAudioCategory();
}

void ZPAudio::Player_setRoute(const json& params) {
  auto context = contextFor(params);
  if (!context || params.size() < 2) return;
  auto route = numeric(params[1]);
  // The speaker override takes effect only under the play-and-record category, so that one is set
  // first.
  setRecordCategory();
  // Only the number 1, or text that reads as 1, removes the override; other numbers and unreadable
  // values select the speaker.
  const uint32_t value = route && *route == 1 ? kAudioSessionOverrideAudioRoute_None : kAudioSessionOverrideAudioRoute_Speaker;
  AudioSessionSetProperty(kAudioSessionProperty_OverrideAudioRoute, sizeof value, &value);
}

// ---- getters ----

ZPSyncResult ZPAudio::Player_Sync_getDuration(const json& params) {
  auto context = contextFor(params);
  // Before the player is ready the duration is reported as 0, like that of an unknown player.
  auto item = context && context->ready ? context->player->currentItem() : nullptr;
  return resultWithDouble(item ? item->duration() : 0);
}

ZPSyncResult ZPAudio::Player_Sync_getPosition(const json& params) {
  auto context = contextFor(params);
  return resultWithDouble(context && context->ready ? context->player->currentTime() : 0);
}

ZPSyncResult ZPAudio::Player_Sync_getPaused(const json& params) {
  auto context = contextFor(params);
  // Asks the player for its real rate instead of using the playing flag. An unknown player counts
  // as paused.
  return resultWithBool(!(context && context->player->rate() > 0));
}

ZPSyncResult ZPAudio::Player_Sync_getBuffered(const json& params) {
  auto context = contextFor(params);
  // Needs the wish to play as well as ready data, so a paused player reports 0 whatever it has
  // loaded.
  return resultWithDouble(context && context->isNeedPlay && context->ready ? context->buffered : 0);
}

ZPSyncResult ZPAudio::Player_Sync_getVolume(const json& params) {
  auto context = contextFor(params);
  // An unknown player reports 1, the volume a new player gets by default.
  return resultWithDouble(context ? context->player->volume() : 1);
}

ZPSyncResult ZPAudio::Player_Sync_getStyles(const json& params) {
  auto context = contextFor(params);
  if (!context) return resultWithUndefined();
  const auto& ctx = *context;
  const auto& info = *ctx.itemInfo;
  // Points at the metadata instead of copying it; the context held above keeps it alive. Both
  // forms of the call, all styles or one by name, use this table.
  const std::pair<const char*, const std::optional<std::string>*> metadata[] = {
      {"title", &info.title}, {"epname", &info.epname}, {"singer", &info.singer}, {"coverImgUrl", &info.coverImgUrl}};
  const json& name = H::at(params, 1);
  if (!name.is_string()) {
    json styles = json::object();
    if (!ctx.playPath.empty()) styles["src"] = ctx.playPath;
    styles["startTime"] = ctx.startTime;
    styles["loop"] = ctx.loop;
    styles["autoplay"] = ctx.autoplay;
    styles["volume"] = ctx.player->volume();  // the real volume, 0 included
    styles["backgroundControl"] = ctx.backgroundControl;
    // Metadata the page never gave is left out of the object rather than listed as null.
    for (const auto& [key, value] : metadata)
      if (*value) styles[key] = **value;
    return resultWithJSON(styles);
  }
  const std::string key = name.get<std::string>();
  // An empty source reads as undefined, matching the full object, where "src" is missing in that
  // case.
  if (key == "src") return ctx.playPath.empty() ? resultWithUndefined() : resultWithString(ctx.playPath);
  for (const auto& [k, value] : metadata)
    if (key == k) return *value ? resultWithString(**value) : resultWithUndefined();
  if (key == "startTime") return resultWithInt(ctx.startTime);
  if (key == "loop") return resultWithBool(ctx.loop);
  if (key == "autoplay") return resultWithBool(ctx.autoplay);
  if (key == "backgroundControl") return resultWithBool(ctx.backgroundControl);
  if (key == "volume") return resultWithDouble(ctx.player->volume());
  return resultWithUndefined();
}

// ---- interruptions and the end of the plugin ----

void ZPAudio::listenerInterruption() {
  auto& center = NSNotificationCenter::defaultCenter();
  auto weak = weakAs<ZPAudio>();
  AVAudioSession::sharedInstance().listenToDevice();
  // The device posts on its own thread; players belong to the main queue.
  center.addObserver(this, AVAudioSessionInterruptionNotification, [weak](const NSNotification& n) {
    // The pointer form of any_cast gives null for another payload instead of throwing. The number
    // is copied out before the switch to the main queue, because the notification is only borrowed
    // for this call.
    const auto* event = std::any_cast<AVAudioSessionEvent>(&n.userInfo);
    const int64_t type = event ? event->interruptionType : -1;
    DispatchQueue::main()->async([weak, type] {
      if (auto self = weak.lock()) self->handleInterruption(type);
    });
  });
  center.addObserver(this, AVAudioSessionRouteChangeNotification, [weak](const NSNotification& n) {
    const auto* event = std::any_cast<AVAudioSessionEvent>(&n.userInfo);
    const int64_t reason = event ? event->routeChangeReason : -1;
    DispatchQueue::main()->async([weak, reason] {
      if (auto self = weak.lock()) self->audioRouteChangeListenerCallback(reason);
    });
  });
}

// Does nothing when no player was ever created. With the flag cleared, a later creation would
// register the observers again.
void ZPAudio::removeListenerInterruption() {
  if (!isListenerInterruption) return;
  isListenerInterruption = false;
  NSNotificationCenter::defaultCenter().removeObserver(this, AVAudioSessionInterruptionNotification);
  NSNotificationCenter::defaultCenter().removeObserver(this, AVAudioSessionRouteChangeNotification);
}

void ZPAudio::handleInterruption(int64_t type) {
  // Only the beginning is acted on. Nothing resumes at the end of an interruption; that is left to
  // the page.
  if (type != AVAudioSessionInterruptionTypeBegan || !m_pPlayerDic) return;
  auto players = *m_pPlayerDic;  // a listener may close players
  for (auto& [id, context] : players) _pausePlayer(*context);
}

void ZPAudio::audioRouteChangeListenerCallback(int64_t reason) {
  // Covers an output that went away, such as unplugged headphones, so that playback does not go on
  // through the speaker. Other route changes leave the players alone.
  if (reason != AVAudioSessionRouteChangeReasonOldDeviceUnavailable || !m_pPlayerDic) return;
  auto players = *m_pPlayerDic;
  for (auto& [id, context] : players) _pausePlayer(*context);
}

void ZPAudio::closePlayer() {
  if (!m_pPlayerDic) return;
  for (auto& [id, context] : *m_pPlayerDic) {
    // An AMR conversion that is still running sees this flag and deletes its WAV instead of
    // handing it to the player.
    context->isDiscard = true;
    if (context->player) context->player->pause();
    // When this runs from the destructor, the context's weak pointer to the plugin no longer
    // locks, so the plugin is passed in directly.
    context->removePlayerObservers(this);
  }
  m_pPlayerDic.reset();
}

// Names with "Player_Sync_" are reached through AudioSyncExecMethod and return a ZPSyncResult; the
// others are sent by AudioExecMethod and return nothing. A new sub-action needs the prefix and
// return type of its group.
void addZPAudioPlayerMethods(ClassBuilder<ZPAudio>& builder) {
  using A = ZPAudio;
  builder.method("Player_Sync_CreatePlayer:", &A::Player_Sync_CreatePlayer)
      .method("Player_addEventListener:", &A::Player_addEventListener)
      .method("Player_removeEventListener:", &A::Player_removeEventListener)
      .method("Player_play:", &A::Player_play)
      .method("Player_pause:", &A::Player_pause)
      .method("Player_resume:", &A::Player_resume)
      .method("Player_stop:", &A::Player_stop)
      .method("Player_close:", &A::Player_close)
      .method("Player_seekTo:", &A::Player_seekTo)
      .method("Player_setStyles:", &A::Player_setStyles)
      .method("Player_playbackRate:", &A::Player_playbackRate)
      .method("Player_setRoute:", &A::Player_setRoute)
      .method("Player_setSessionCategory:", &A::Player_setSessionCategory)
      .method("Player_Sync_getDuration:", &A::Player_Sync_getDuration)
      .method("Player_Sync_getPosition:", &A::Player_Sync_getPosition)
      .method("Player_Sync_getPaused:", &A::Player_Sync_getPaused)
      .method("Player_Sync_getBuffered:", &A::Player_Sync_getBuffered)
      .method("Player_Sync_getVolume:", &A::Player_Sync_getVolume)
      .method("Player_Sync_getStyles:", &A::Player_Sync_getStyles);
}
