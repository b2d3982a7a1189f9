#pragma once
// The phone's photo library as the world holds it: asset records (a real file each, kept in
// the device's own folder outside the app's sandbox), albums and folders, the edited
// renditions, the photo-library permission with the user's answer to its prompt, and the
// selection of a limited access. The platform's photo library (platform/media) reads and
// changes it; tests and the host's library line fill it. Any thread; listeners are told
// outside the lock, on the thread that made the change.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The photo-library permission in the platform's numbering.
enum class PhotoLibraryPermission : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };

// One asset. Facts (kind, size, duration, type) are measured by whoever adds it.
struct PhotoLibraryRecord {
  std::string localIdentifier;
  std::string file;      // the original's file, in the library folder
  std::string filename;  // the name the asset was made under ("IMG_0001.HEIC")
  int64_t mediaType = 0;  // 0 unknown, 1 image, 2 video, 3 audio
  uint64_t mediaSubtypes = 0;
  int64_t pixelWidth = 0, pixelHeight = 0;  // as shown (upright)
  double duration = 0;                      // seconds; 0 for pictures
  double creationDate = 0;                  // seconds since 1970
  std::string uniformTypeIdentifier;
  bool cloudOnly = false;   // only a thumbnail is on the phone until a download
  std::string editedFile;   // an edited rendition beside the original; empty when none
  uint64_t order = 0;       // addition order, which breaks ties of equal dates
};

// An album (type 1 regular, 2 smart) or, with `isFolder`, a folder of albums and folders.
struct PhotoLibraryAlbum {
  std::string localIdentifier;
  std::string title;
  int64_t type = 1;
  int64_t subtype = 2;             // 2 an ordinary album of the user's
  bool isFolder = false;
  std::string parent;              // the folder's identifier; empty at the top level
  std::vector<std::string> assets; // regular albums' assets, in the order they were added
};

// What one change did, told to every listener.
struct PhotoLibraryChange {
  std::vector<std::string> inserted, removed, changed;  // asset identifiers
  bool albumsChanged = false;
  bool limitedSelectionChanged = false;
  bool permissionChanged = false;
};

class SimulatedPhotoLibrary {
 public:
  using Listener = std::function<void(const PhotoLibraryChange&)>;

  static SimulatedPhotoLibrary& current();

  // Where the library keeps its files: a folder of the process's own, removed at exit,
  // unless one is set.
  std::string folder();
  void setFolder(std::string folder);

  // Assets in the library's own order (creation date, then addition).
  std::vector<PhotoLibraryRecord> records() const;
  std::optional<PhotoLibraryRecord> record(const std::string& localIdentifier) const;
  // An identifier no asset or album has, for a record about to be made.
  std::string reserveIdentifier();
  // Stores the record under a new identifier (the record's own when set) and answers it;
  // `albums` names regular albums, made when missing.
  std::string add(PhotoLibraryRecord record, const std::vector<std::string>& albums = {});
  // Adds several at once, told as one change.
  std::vector<std::string> addAll(std::vector<PhotoLibraryRecord> records);
  // The asset leaves the library and every album; its files stay for whoever holds them.
  bool remove(const std::string& localIdentifier);
  bool setEditedFile(const std::string& localIdentifier, const std::string& file);
  // The download of a cloud-only asset ended: its full picture is on the phone.
  bool setDownloaded(const std::string& localIdentifier);
  // Downloads of cloud-only assets fail half-way while this is set.
  bool downloadsFail() const;
  void setDownloadsFail(bool fail);

  std::vector<PhotoLibraryAlbum> albums() const;
  std::optional<PhotoLibraryAlbum> album(const std::string& localIdentifier) const;
  // Makes an album or folder and answers its identifier.
  std::string addAlbum(PhotoLibraryAlbum album);
  bool addToAlbum(const std::string& albumIdentifier, const std::string& assetIdentifier);
  // The title's first regular album, made (at the top level) when there is none.
  std::string albumNamed(const std::string& title);

  PhotoLibraryPermission permission() const;
  void setPermission(PhotoLibraryPermission permission);
  // What the user answers the next prompt (granting, until told otherwise); asking records
  // it as the permission.
  PhotoLibraryPermission promptAnswer() const;
  void setPromptAnswer(PhotoLibraryPermission answer);
  int promptsShown() const;
  PhotoLibraryPermission askUser();

  // The assets a limited access lets the app see.
  std::set<std::string> limitedSelection() const;
  void setLimitedSelection(std::set<std::string> identifiers);
  // What the user picks the next time the system's limited-library picker shows (nothing
  // queued: the picker shows and the selection stays).
  void setLimitedPickerAnswer(std::optional<std::set<std::string>> answer);
  std::optional<std::set<std::string>> takeLimitedPickerAnswer();
  int limitedPickersShown() const;
  void noteLimitedPickerShown();

  int listen(Listener listener);
  void stopListening(int token);

  // An empty library with only its smart albums, nothing asked, the user would grant;
  // listeners and the folder stay, and identifiers are never handed out twice.
  void reset();

  ~SimulatedPhotoLibrary();

 private:
  SimulatedPhotoLibrary();
  void tell(const PhotoLibraryChange& change);
  std::string newIdentifier();  // under the lock
  void makeSmartAlbums();        // under the lock

  mutable std::mutex mutex_;
  std::string folder_;                          // guarded by mutex_
  bool ownFolder_ = false;                      // guarded by mutex_
  std::vector<PhotoLibraryRecord> records_;     // guarded by mutex_
  std::vector<PhotoLibraryAlbum> albums_;       // guarded by mutex_
  uint64_t nextNumber_ = 1;                     // guarded by mutex_
  PhotoLibraryPermission permission_ = PhotoLibraryPermission::NotDetermined;  // guarded by mutex_
  PhotoLibraryPermission promptAnswer_ = PhotoLibraryPermission::Authorized;   // guarded by mutex_
  int promptsShown_ = 0;                                                       // guarded by mutex_
  std::set<std::string> limited_;                                              // guarded by mutex_
  std::optional<std::set<std::string>> limitedAnswer_;                         // guarded by mutex_
  int limitedPickersShown_ = 0;                                                // guarded by mutex_
  bool downloadsFail_ = false;                                                 // guarded by mutex_
  std::map<int, Listener> listeners_;                                          // guarded by mutex_
  int nextToken_ = 1;                                                          // guarded by mutex_
};

// The smart albums every library has, with the platform's subtypes.
inline constexpr int64_t kPhotoLibraryUserLibrarySubtype = 209;
