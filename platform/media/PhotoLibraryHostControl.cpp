/*
 * Carries out the "library" object of a JSON line on the SimulatedPhotoLibrary and answers in
 * JSON. serve() passes the object to serveKeys(), which checks the keys and hands the larger ones
 * to helpers. A helper returns nothing on success or the error's text, and puts its results in the
 * out object they share. list() describes the library's present state, and serveKeys() can merge
 * that into the same answer. Files named in a line go through PhotoLibraryImport before a record
 * refers to them.
 */
#include "platform/media/PhotoLibraryHostControl.h"

#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PhotoLibraryImport.h"

namespace {
using nlohmann::json;
using nlohmann::ordered_json;

const char* kUsage =
    "\"library\" takes {\"add\": {\"file\": path, \"name\", \"albums\", \"created\", \"cloud\", \"edited\"}}, "
    "{\"remove\": id}, {\"album\": {\"title\", \"type\", \"subtype\", \"folder\", \"assets\"}}, {\"folder\": {\"title\", "
    "\"folder\"}}, {\"edit\": {\"asset\": id, \"file\": path}}, {\"limited\": [id, ...]}, {\"limitedAnswer\": [id, ...]}, "
    "{\"permission\": state}, {\"answer\": state} or {\"list\": true}";

// Used both ways: by name for "permission" and "answer", and by value in stateName(). A new state
// needs an entry here, or it is listed as notDetermined.
const std::map<std::string, PhotoLibraryPermission> kStates = {
    {"notDetermined", PhotoLibraryPermission::NotDetermined}, {"restricted", PhotoLibraryPermission::Restricted},
    {"denied", PhotoLibraryPermission::Denied},               {"authorized", PhotoLibraryPermission::Authorized},
    {"limited", PhotoLibraryPermission::Limited}};

std::string stateName(PhotoLibraryPermission p) {
  for (const auto& [name, state] : kStates)
    if (state == p) return name;
  return "notDetermined";
}

// strptime stops after the seconds, and what is left must be nothing or a single Z.
// "2024-06-01T09:30:00Z" gives 1717234200, while a fraction or an offset such as "+02:00" is
// refused. timegm reads the fields as UTC with or without the Z.
std::optional<double> parseDate(const std::string& text) {
  std::tm tm{};
  const char* end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
  if (!end || (*end != 'Z' && *end != '\0') || (*end == 'Z' && end[1] != '\0')) return std::nullopt;
  return static_cast<double>(timegm(&tm));
}

// The cast drops any fraction, so 1717234200.9 still prints 09:30:00Z. A four-digit year takes 20
// characters, well within the buffer.
std::string formatDate(double seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Appends as it goes, so after a false result out may hold the strings before the bad one; the
// callers here return an error and drop it.
bool strings(const json& v, std::vector<std::string>& out) {
  if (!v.is_array()) return false;
  for (const auto& s : v) {
    if (!s.is_string()) return false;
    out.push_back(s.get<std::string>());
  }
  return true;
}

// Titles need not be unique: the first folder with the title is taken, and a plain album of the
// same title is passed over.
std::optional<std::string> folderId(const std::string& title) {
  for (const auto& a : SimulatedPhotoLibrary::current().albums())
    if (a.isFolder && a.title == title) return a.localIdentifier;
  return std::nullopt;
}

// The types of all the fields are checked before the first file is taken in, so a badly formed
// request places no file.
std::optional<std::string> add(const json& a, ordered_json& out) {
  if (!a.is_object() || !a.contains("file") || !a["file"].is_string()) return "\"add\" takes {\"file\": path, ...}";
  std::vector<std::string> albums;
  if (a.contains("albums") && !strings(a["albums"], albums)) return "\"albums\" takes a list of album titles";
  std::optional<double> created;
  // The assignment sits inside the condition so that one test covers both a value that is not a
  // string and a string that is no date.
  if (a.contains("created") && !(a["created"].is_string() && (created = parseDate(a["created"].get<std::string>()))))
    return "\"created\" takes a date such as \"2024-06-01T09:30:00Z\"";
  if (a.contains("cloud") && !a["cloud"].is_boolean()) return "\"cloud\" takes true or false";
  if (a.contains("name") && !a["name"].is_string()) return "\"name\" takes a file name";
  if (a.contains("edited") && !a["edited"].is_string()) return "\"edited\" takes the path of a file";
  auto record = PhotoLibraryImport::recordForFile(a["file"].get<std::string>(), a.value("name", std::string()), false);
  if (!record) return "library: " + record.error().localizedDescription();
  auto r = record.value();
  if (created) r.creationDate = *created;
  r.cloudOnly = a.value("cloud", false);
  if (a.contains("edited")) {
    // The record gets the path of the placed file, not the one the line named.
    auto edited = PhotoLibraryImport::placeFile(a["edited"].get<std::string>(), {}, false);
    if (!edited) return "library: " + edited.error().localizedDescription();
    r.editedFile = edited.value();
  }
  out["added"] = SimulatedPhotoLibrary::current().add(std::move(r), albums);
  return std::nullopt;
}

// Serves both "album" and "folder". For a folder the type, subtype and assets are not read, even
// if given.
std::optional<std::string> album(const json& a, bool folder, ordered_json& out) {
  const char* usage = folder ? "\"folder\" takes {\"title\": text, \"folder\": parent title}"
                             : "\"album\" takes {\"title\": text, \"type\": 1 or 2, \"subtype\": n, \"folder\", \"assets\"}";
  if (!a.is_object() || !a.contains("title") || !a["title"].is_string()) return usage;
  PhotoLibraryAlbum made;
  made.title = a["title"].get<std::string>();
  made.isFolder = folder;
  if (!folder) {
    if (a.contains("type") && !(a["type"] == 1 || a["type"] == 2)) return usage;
    if (a.contains("subtype") && !a["subtype"].is_number_integer()) return usage;
    made.type = a.value("type", 1);
    made.subtype = a.value("subtype", int64_t(2));
    if (a.contains("assets") && !strings(a["assets"], made.assets)) return usage;
    // Unknown identifiers are refused before the album is made.
    for (const auto& id : made.assets)
      if (!SimulatedPhotoLibrary::current().record(id)) return "library: no asset " + id;
  }
  if (a.contains("folder")) {
    if (!a["folder"].is_string()) return usage;
    // The line names the parent by title, but the album stores its identifier, so the folder must
    // exist by now. As serveKeys() handles "folder" before "album", one line can make a folder and
    // an album inside it.
    auto parent = folderId(a["folder"].get<std::string>());
    if (!parent) return "library: no folder " + a["folder"].get<std::string>();
    made.parent = *parent;
  }
  out[folder ? "folder" : "album"] = SimulatedPhotoLibrary::current().addAlbum(std::move(made));
  return std::nullopt;
}

// The set folds duplicates, so ["a", "a"] selects one asset. The identifiers are not looked up,
// and an unknown one is accepted.
std::optional<std::string> identifiers(const json& v, const char* key, std::set<std::string>& out) {
  std::vector<std::string> ids;
  if (!strings(v, ids)) return "\"" + std::string(key) + "\" takes a list of asset identifiers";
  out.insert(ids.begin(), ids.end());
  return std::nullopt;
}

// Keys are served in the order of the code below, whatever their order in the line. The first
// error ends the work, and what earlier keys did stays done.
std::optional<std::string> serveKeys(const json& c, ordered_json& out) {
  auto& library = SimulatedPhotoLibrary::current();
  static const char* const kKeys[] = {"add",           "remove",     "album",  "folder", "edit", "limited",
                                      "limitedAnswer", "permission", "answer", "failDownloads", "list"};
  if (!c.is_object() || c.empty()) return kUsage;
  // Checked over the whole object before any key acts, so {"permission": "denied", "shuffle":
  // true} leaves the permission alone.
  for (const auto& [key, value] : c.items())
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return kUsage;
  // Both states are checked before either is set, which is also why at() below finds its entry. A
  // value that is not a string takes the same path as an unknown name.
  for (const char* key : {"permission", "answer"}) {
    if (!c.contains(key)) continue;
    auto found = c[key].is_string() ? kStates.find(c[key].get<std::string>()) : kStates.end();
    if (found == kStates.end())
      return "\"" + std::string(key) + "\" is \"notDetermined\", \"restricted\", \"denied\", \"authorized\" or \"limited\"";
  }
  if (c.contains("permission")) library.setPermission(kStates.at(c["permission"].get<std::string>()));
  if (c.contains("answer")) library.setPromptAnswer(kStates.at(c["answer"].get<std::string>()));
  if (c.contains("folder"))
    if (auto error = album(c["folder"], true, out)) return error;
  if (c.contains("album"))
    if (auto error = album(c["album"], false, out)) return error;
  if (c.contains("add"))
    if (auto error = add(c["add"], out)) return error;
  if (c.contains("edit")) {
    const auto& e = c["edit"];
    if (!e.is_object() || !e.contains("asset") || !e["asset"].is_string() || !e.contains("file") || !e["file"].is_string())
      return "\"edit\" takes {\"asset\": id, \"file\": path}";
    // The asset is looked up before the file is placed, so an unknown identifier leaves no stray
    // copy.
    if (!library.record(e["asset"].get<std::string>())) return "library: no asset " + e["asset"].get<std::string>();
    auto placed = PhotoLibraryImport::placeFile(e["file"].get<std::string>(), {}, false);
    if (!placed) return "library: " + placed.error().localizedDescription();
    library.setEditedFile(e["asset"].get<std::string>(), placed.value());
  }
  if (c.contains("limited")) {
    std::set<std::string> ids;
    if (auto error = identifiers(c["limited"], "limited", ids)) return error;
    library.setLimitedSelection(std::move(ids));
  }
  if (c.contains("limitedAnswer")) {
    std::set<std::string> ids;
    if (auto error = identifiers(c["limitedAnswer"], "limitedAnswer", ids)) return error;
    library.setLimitedPickerAnswer(std::move(ids));
  }
  if (c.contains("failDownloads")) {
    if (!c["failDownloads"].is_boolean()) return "\"failDownloads\" takes true or false";
    library.setDownloadsFail(c["failDownloads"].get<bool>());
  }
  if (c.contains("remove")) {
    if (!c["remove"].is_string()) return "\"remove\" takes an asset identifier";
    if (!library.remove(c["remove"].get<std::string>())) return "library: no asset " + c["remove"].get<std::string>();
    out["removed"] = c["remove"];
  }
  // Comes last, so the listing shows what the line's other keys did. Its keys, permission, albums
  // and assets, do not collide with the added, folder, album and removed that may already be in
  // out.
  if (c.contains("list")) {
    if (c["list"] != true) return "\"list\" takes true";
    const auto listed = PhotoLibraryHostControl::list();
    for (const auto& [key, value] : listed.items()) out[key] = value;
  }
  return std::nullopt;
}
}  // namespace

ordered_json PhotoLibraryHostControl::list() {
  auto& library = SimulatedPhotoLibrary::current();
  ordered_json out;
  out["permission"] = stateName(library.permission());
  out["albums"] = ordered_json::array();
  for (const auto& a : library.albums()) {
    ordered_json album;
    album["id"] = a.localIdentifier;
    album["title"] = a.title;
    if (a.isFolder) album["folder"] = true;
    else album["type"] = a.type, album["subtype"] = a.subtype;
    if (!a.parent.empty()) album["parent"] = a.parent;
    // Members are given for albums of type 1 alone; other types and folders go without the key.
    if (!a.isFolder && a.type == 1) album["assets"] = a.assets;
    out["albums"].push_back(std::move(album));
  }
  out["assets"] = ordered_json::array();
  const auto limited = library.limitedSelection();
  for (const auto& r : library.records()) {
    ordered_json asset;
    asset["id"] = r.localIdentifier;
    asset["filename"] = r.filename;
    asset["file"] = r.file;
    asset["mediaType"] = r.mediaType;
    asset["created"] = formatDate(r.creationDate);
    asset["pixelWidth"] = r.pixelWidth;
    asset["pixelHeight"] = r.pixelHeight;
    // Videos and sounds have a duration; for a picture the key is left out. The flags below are
    // likewise written only when set, so a missing one reads as false.
    if (r.mediaType == 2 || r.mediaType == 3) asset["duration"] = r.duration;
    if (r.mediaSubtypes) asset["mediaSubtypes"] = r.mediaSubtypes;
    asset["uniformTypeIdentifier"] = r.uniformTypeIdentifier;
    if (r.cloudOnly) asset["cloud"] = true;
    if (!r.editedFile.empty()) asset["edited"] = r.editedFile;
    if (limited.count(r.localIdentifier)) asset["limited"] = true;
    out["assets"].push_back(std::move(asset));
  }
  return out;
}

// The line must hold "library": indexing a const json object with a missing key is not allowed, so
// the caller has to check for it first.
HostLineAnswer PhotoLibraryHostControl::serve(const json& line) {
  ordered_json out = ordered_json::object();
  if (auto error = serveKeys(line["library"], out)) return hostLineError(*error);
  // Keys such as "permission" or "limited" leave no result, and a line with just those is answered
  // with neither an error nor a line.
  if (out.empty()) return {};
  return {std::nullopt, ordered_json{{"library", out}}};
}
