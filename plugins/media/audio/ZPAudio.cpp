/*
 * Turns page commands into recorder and player calls, and carries a recording from its start to
 * the answer with its file path. An entry action builds a selector from the sub-action's name and
 * sends the inner array to it. Recording checks the module, then the permission, then starts the
 * module and stores a record under the page's id; stopping looks that record up and delivers the
 * file at once, after the AMR conversion, or after the MP3 encoder ends. The recorder map is
 * touched on the main thread, while background blocks hold the shared record and a weak pointer to
 * the plugin.
 */
#include "plugins/media/audio/ZPAudio.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/bundle/AppBundle.h"
#include "platform/core/widgets/H5XUIUserTip.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/bundle/QLRCoreSettings.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZeliGlobals.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVAudioSettings.h"
#include "platform/media/VNZeliRecordProtocol.h"
#include "platform/media/ZPRecord.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/media/audio/Mp3RecordingEncoder.h"
#include "plugins/media/audio/VoiceConverter.h"
#include "plugins/media/audio/ZPAudioRecording.h"

using nlohmann::json;

namespace {

// Returned by reference, so the test setter changes the class that later lookups use, for the
// whole process and not for one page.
std::string& recordModuleClassName() {
  static std::string name = "ZPRecord";
  return name;
}
constexpr const char* kDefaultHelpLink = "the packaging guide";

// Slot values the page may give as text or number.
std::string text(const json& value) {
  // The number 7 and the text "7" give the same id. Null, booleans, arrays and objects give an
  // empty string.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number()) return value.dump();
  return {};
}

// Fills placeholders from left to right. The search resumes behind the inserted value, so a "%@"
// inside a value stays as it is; surplus values are dropped and surplus placeholders remain.
std::string fill(std::string format, std::initializer_list<std::string> values) {
  size_t from = 0;
  for (const auto& v : values) {
    auto at = format.find("%@", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, v);
    from = at + v.size();
  }
  return format;
}

std::string dev(const char* key) { return VNLocalizable::devLocalizedStringForKey(key); }

void removeFile(const std::string& path) {
  // With an error code the call does not throw, and a path that does not exist is no error.
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

// Blocks still queued hold weak pointers that no longer lock here, so a conversion that ends later
// sends no answer. The observers are registered under this object's address and have to go before
// it does.
ZPAudio::~ZPAudio() {
  closeRecorder();
  closePlayer();
  removeListenerInterruption();
}

// ---- entry actions ----

bool ZPAudio::execSubAction(const char* format, const ZPMethod& command) {
  const auto& name = command.getArgumentAtIndex(0);
  if (!name.is_string() || name.get<std::string>().empty()) return false;
  const auto& slot = command.getArgumentAtIndex(1);
  // A missing or malformed inner array becomes an empty one, so sub-actions can index their
  // parameters without checking the type. With the name "record", "Recorder_%@:" becomes
  // "Recorder_record:".
  const json inner = slot.is_array() ? slot : json::array();
  return sendMessage<void, const json&>(*this, selectorFromFormat(format, name.get<std::string>()), inner);
}

void ZPAudio::RecorderExecMethod(const ZPMethod& command) { execSubAction("Recorder_%@:", command); }

void ZPAudio::AudioExecMethod(const ZPMethod& command) { execSubAction("Player_%@:", command); }

ZPSyncResult ZPAudio::AudioSyncExecMethod(const ZPMethod& command) {
  const auto& name = command.getArgumentAtIndex(0);
  if (!name.is_string() || name.get<std::string>().empty()) return std::nullopt;
  const auto& slot = command.getArgumentAtIndex(1);
  const json inner = slot.is_array() ? slot : json::array();
  auto answer =
      sendMessage<ZPSyncResult, const json&>(*this, selectorFromFormat("Player_Sync_%@:", name.get<std::string>()), inner);
  // Two layers: the outer optional is empty when no sub-action took the message, the inner one is
  // the sub-action's own answer. Both end as nullopt for the caller.
  return answer ? *answer : std::nullopt;
}

// ---- recorders ----

std::string ZPAudio::recordModuleHelpLink() {
  auto core = QLRCore::Instance();
  auto settings = core ? core->settings() : nullptr;
  if (settings) {
    auto it = settings->raw.find("recordModuleHelpLink");
    if (it != settings->raw.end() && it->is_string()) return it->get<std::string>();
  }
  return kDefaultHelpLink;
}

std::string ZPAudio::pagePath(const std::string& sysPath) const {
  auto app = appContext();
  // Without an app context, or for a path that has no page form, the system path itself is
  // answered.
  auto page = app ? JLPathUtil::relativePath(sysPath, *app) : std::nullopt;
  return page ? *page : sysPath;
}

void ZPAudio::Recorder_record(const json& params) {
  const std::string recorderId = text(ZPPluginParamHelper::at(params, 0));
  const std::string callbackId = text(ZPPluginParamHelper::at(params, 1));
  const json& slot = ZPPluginParamHelper::at(params, 2);
  const json options = slot.is_object() ? slot : json::object();

  auto module = ClassTable::shared().create(recordModuleClassName());
  // A class that exists under the name but does not implement the protocol is treated like a
  // missing module.
  auto* protocol = dynamic_cast<VNZeliRecordProtocol*>(module.get());
  if (!protocol) {
    H5XUIUserTip::showFeatureNotFound("record");
    toErrorCallback(callbackId, 1,
                    fill(dev("%@ module is not added when packaging, please refer to %@"), {"record", recordModuleHelpLink()}));
    return;
  }
  if (m_pRecorderDic && m_pRecorderDic->count(recorderId)) {
    // Recording again under a paused id resumes it; its answer stays with the first call.
    auto& record = m_pRecorderDic->at(recorderId);
    // The order of the operands matters: start() is called only when the recording is neither
    // being converted nor already running. A failure answers this call's callback id and leaves
    // the first call's answer pending.
    if (record->stopping || record->module->isRecording() || !record->module->start())
      toErrorCallback(callbackId, 1, dev("Parameter error"));
    return;
  }
  // Any status other than these two goes straight on to recording.
  const std::string status = protocol->getAuthorizationStatus();
  if (status == g_qlr_string_denied) return toErrorCallback(callbackId, 2, dev("unauthorized"));
  if (status == g_qlr_string_notDetermined) {
    // Recording begins only once the user has granted it; a refusal is the one answer.
    protocol->requestPermission([weak = weakAs<ZPAudio>(), recorderId, callbackId, options, module](bool granted) {
      // The block owns the module, so the object behind the protocol pointer survives while the
      // user decides; the page may be gone by the time the answer comes.
      auto self = weak.lock();
      if (!self) return;
      if (!granted) return self->toErrorCallback(callbackId, 2, dev("unauthorized"));
      self->beginRecording(recorderId, callbackId, options, module);
    });
    return;
  }
  beginRecording(recorderId, callbackId, options, module);
}

// Checks its preconditions again, because the permission answer can arrive after the app context
// has gone or after another call has taken the same id.
void ZPAudio::beginRecording(const std::string& recorderId, const std::string& callbackId, const json& options,
                             std::shared_ptr<NSObject> module) {
  auto* protocol = dynamic_cast<VNZeliRecordProtocol*>(module.get());
  auto app = appContext();
  if (!protocol || !app) return toErrorCallback(callbackId, 1, dev("Parameter error"));
  if (!m_pRecorderDic) m_pRecorderDic.emplace();
  // A second recording under a live id would orphan the first one and its answer.
  if (m_pRecorderDic->count(recorderId)) return toErrorCallback(callbackId, 1, dev("Parameter error"));

  const std::string filename = ZPPluginParamHelper::getStringValueInDict(options, "filename", "_doc/");
  double sampleRate = 8000;
  const json& rate = ZPPluginParamHelper::member(options, "samplerate");
  if (ZPPluginParamHelper::isNumber(rate)) {
    sampleRate = ZPPluginParamHelper::getFloatValue(rate, 8000);
  } else if (rate.is_string()) {
    // Text is accepted as well: "16000" gives 16000, while text that does not start with a number
    // throws and keeps the default of 8000.
    try {
      sampleRate = std::stod(rate.get<std::string>());
    } catch (...) {
    }
  }
  std::string format = ZPPluginParamHelper::getStringValueInDict(options, "format", "wav");
  // The parameter is unsigned char because tolower is undefined for negative values, which bytes
  // outside ASCII may have as plain char.
  std::transform(format.begin(), format.end(), format.begin(), [](unsigned char c) { return std::tolower(c); });
  if (format != "aac" && format != "amr" && format != "mp3") format = "wav";
  int64_t channels = ZPPluginParamHelper::getStringValueInDict(options, "channels", "") == "stereo" ? 2 : 1;
  if (format == "amr") {
    // The AMR converter reads the WAV as 8 kHz mono, so record it that way.
    sampleRate = 8000;
    channels = 1;
  }

  const std::string target = JLPathUtil::absolutePath(filename, "Recorder_", format, *app);
  // Tested before any directory is made, so a refused path leaves nothing on disk.
  if (target.empty() || !JLPathUtil::allowsWritePath(target, *app))
    return toErrorCallback(callbackId, 1, dev("Parameter error"));
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);

  auto record = std::make_shared<ZPAudioRecording>();
  record->format = format;
  record->Recorder = module;
  record->module = protocol;
  record->a = callbackId;
  record->b = target;
  // The path the module writes to. For a target "x.amr" it is "x.amr.wav", for "x.mp3" it is
  // "x.mp3.caf"; WAV and AAC are recorded directly into the target.
  record->c = format == "amr" ? target + ".wav" : format == "mp3" ? target + ".caf" : target;
  record->d = format == "amr";
  record->e = recorderId;
  record->sampleRate = sampleRate;
  record->channels = channels;

  json settings = {{AVSampleRateKey, sampleRate}, {AVNumberOfChannelsKey, channels}};
  if (format == "aac") {
    settings[AVFormatIDKey] = kAudioFormatMPEG4AAC;
    settings[AVEncoderAudioQualityKey] = AVAudioQualityHigh;
  } else if (format == "amr" || format == "mp3") {
    // Both converted formats start from 16-bit little-endian integer samples; wavToAmr passes a
    // fixed width of 16 bits to the encoder. For "wav" no format key is set.
    settings[AVFormatIDKey] = kAudioFormatLinearPCM;
    settings[AVLinearPCMIsBigEndianKey] = false;
    settings[AVLinearPCMIsFloatKey] = false;
    settings[AVLinearPCMBitDepthKey] = 16;
  }

  auto& session = AVAudioSession::sharedInstance();
  // The category is switched while the session is inactive, and the session is active again before
  // the module prepares to record.
  session.setActive(false);
  setRecordCategoryWithOption(AVAudioSessionCategoryOptionAllowBluetooth);
  session.setActive(true);

  std::optional<NSError> error;
  protocol->createWithUrl("file://" + record->c, settings, &error);
  if (error) return toErrorCallback(callbackId, 1, dev("Parameter error"));
  protocol->prepareToStart();
  // Nothing has been stored under the id yet, so after a failed start the page can use the same id
  // again.
  if (!protocol->start()) {
    protocol->stop();
    removeFile(record->c);
    return toErrorCallback(callbackId, 1, dev("Parameter error"));
  }
  (*m_pRecorderDic)[recorderId] = record;
  if (format == "mp3") {
    record->mp3 = std::make_shared<Mp3RecordingEncoder>(record->c, record->b, int(sampleRate), int(channels));
    // If the plugin is gone before this block runs, the encoder is told that recording has ended
    // instead of being started.
    DispatchQueue::global()->async([weak = weakAs<ZPAudio>(), record] {
      if (auto self = weak.lock()) self->conventToMp3(record);
      else record->mp3->recordingStopped();
    });
  }
}

void ZPAudio::conventToMp3(const std::shared_ptr<ZPAudioRecording>& record) {
  auto encoder = record->mp3;
  // The block holds the encoder itself, so the encoding can outlast the plugin and the map entry.
  DispatchQueue::global()->async([encoder] { encoder->run(); });
}

void ZPAudio::Recorder_pause(const json& params) {
  if (!m_pRecorderDic) return;
  auto it = m_pRecorderDic->find(text(ZPPluginParamHelper::at(params, 0)));
  if (it != m_pRecorderDic->end() && !it->second->stopping) it->second->module->pause();
}

void ZPAudio::Recorder_stop(const json& params) {
  const std::string recorderId = text(ZPPluginParamHelper::at(params, 0));
  auto it = m_pRecorderDic ? m_pRecorderDic->find(recorderId) : std::map<std::string, std::shared_ptr<ZPAudioRecording>>::iterator{};
  // Without a map the iterator is a default one that may not be compared, hence the map is tested
  // first.
  const bool found = m_pRecorderDic && it != m_pRecorderDic->end();
  // A second stop during an AMR conversion is ignored, so the page gets one answer.
  if (found && !it->second->stopping) {
    auto record = it->second;
    record->module->stop();
    auto weak = weakAs<ZPAudio>();
    if (record->d) {
      // The entry stays in the map while converting, which keeps the id taken: recording under it
      // is answered with an error until the conversion is done.
      record->stopping = true;
      DispatchQueue::global()->async([weak, record] {
        const bool converted = VoiceConverter::wavToAmr(record->c, record->b);
        // The intermediate WAV goes in either case; a failed conversion also takes its partial AMR
        // file with it.
        removeFile(record->c);
        if (!converted) removeFile(record->b);
        DispatchQueue::main()->async([weak, record, converted] {
          auto self = weak.lock();
          if (!self) return;
          if (converted)
            self->toCallback(record->a,
                             QLRPluginResult::resultWithStatus(1, self->pagePath(record->b)).toJSONString());
          else
            self->toErrorCallback(record->a, 1, dev("Parameter error"));
          if (self->m_pRecorderDic) {
            auto found = self->m_pRecorderDic->find(record->e);
            // closeRecorder may have dropped this record and a new recording may have taken its id
            // meanwhile. Comparing the pointers keeps the newer one in place.
            if (found != self->m_pRecorderDic->end() && found->second == record) self->m_pRecorderDic->erase(found);
            if (self->m_pRecorderDic->empty()) self->m_pRecorderDic.reset();
          }
        });
      });
    } else if (record->mp3) {
      // Here the id is free at once; the copied shared pointer keeps the record alive. The module
      // was stopped above, before the encoder hears that no more samples will come.
      m_pRecorderDic->erase(it);
      record->mp3->recordingStopped();
      DispatchQueue::global()->async([weak, record] {
        // This wait blocks, so it has to stay off the main thread.
        const bool encoded = record->mp3->waitUntilFinished();
        DispatchQueue::main()->async([weak, record, encoded] {
          auto self = weak.lock();
          if (!self) return;
          if (encoded)
            self->toCallback(record->a,
                             QLRPluginResult::resultWithStatus(1, self->pagePath(record->b)).toJSONString());
          else
            self->toErrorCallback(record->a, 1, dev("Parameter error"));
        });
      });
    } else {
      toCallback(record->a, QLRPluginResult::resultWithStatus(1, pagePath(record->b)).toJSONString());
      m_pRecorderDic->erase(it);
    }
  }
  if (m_pRecorderDic && m_pRecorderDic->empty()) m_pRecorderDic.reset();
  AVAudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayback);
}

// The page gets no answer for recordings dropped here. Encoders are told that recording has ended
// so that their run can finish.
void ZPAudio::closeRecorder() {
  if (!m_pRecorderDic) return;
  for (auto& [id, record] : *m_pRecorderDic) {
    if (record->module->isRecording()) record->module->stop();
    if (record->mp3) record->mp3->recordingStopped();
  }
  m_pRecorderDic.reset();
}

// Both category setters go through class messages, so a package without the recording module still
// works: nothing responds and the session keeps its category.
void ZPAudio::setRecordCategory() {
  if (classRespondsToSelector(recordModuleClassName(), "setCategory:withError:"))
    sendClassMessage<bool, int64_t>(recordModuleClassName(), "setCategory:withError:", 1);
}

void ZPAudio::setRecordCategoryWithOption(int64_t options) {
  if (classRespondsToSelector(recordModuleClassName(), "setCategory:withOptions:withError:"))
    sendClassMessage<bool, int64_t, int64_t>(recordModuleClassName(), "setCategory:withOptions:withError:", 1, options);
}

void ZPAudio::TEST_setRecordModuleClassName(std::string name) { recordModuleClassName() = std::move(name); }

void registerZPAudio(ClassTable& table) {
  using A = ZPAudio;
  // The selectors must agree with the formats used by the entry actions; a sub-action renamed in
  // one place only is no longer found.
  auto builder = table.add<ZPAudio>("ZPAudio", "ZPPlugin");
  addZPAudioPlayerMethods(builder);
  builder.method("RecorderExecMethod:", &A::RecorderExecMethod)
      .method("AudioExecMethod:", &A::AudioExecMethod)
      .method("AudioSyncExecMethod:", &A::AudioSyncExecMethod)
      .method("Recorder_record:", &A::Recorder_record)
      .method("Recorder_pause:", &A::Recorder_pause)
      .method("Recorder_stop:", &A::Recorder_stop);
}

void registerRecordModuleWhenPackaged(ClassTable& table, const json& bundleSettings) {
  // A missing or non-array "modules" registers nothing, and Recorder_record then answers that the
  // module was not added. The return after the first match registers the module once even if it is
  // listed twice.
  auto modules = bundleSettings.find("modules");
  if (modules == bundleSettings.end() || !modules->is_array()) return;
  for (const auto& m : *modules)
    if (m == "record") return registerZPRecord(table);
}

void registerRecordModuleWhenPackaged(ClassTable& table) {
  auto arguments = QLRCoreLaunchArguments::fromArgv(zeliArgc, zeliArgv);
  auto bundle = AppBundle::load(arguments.bundlePath);
  if (bundle) registerRecordModuleWhenPackaged(table, bundle.value().settings);
}
