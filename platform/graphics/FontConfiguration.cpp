/*
 * Builds a Fontconfig configuration from XML held in the program and makes it the process's
 * current one. The XML lists the font and cache folders, includes chosen rule files where they
 * exist, and rejects the whole DejaVu folder except six files, accept patterns overriding reject
 * ones. append_last puts the two fallback families behind everything a pattern asks for, DejaVu
 * Sans first, so a character that the asked family lacks and both hold comes from there. The
 * current configuration is shared by the whole process, so install() has to run before fonts are
 * looked up.
 */
#include "platform/graphics/FontConfiguration.h"

#include <mutex>

#include <fontconfig/fontconfig.h>

#include "platform/foundation/SystemLog.h"

namespace {
// The folders of fonts-dejavu-core and fonts-wqy-microhei and nothing else of the machine's
// (another machine may hold other fonts, DejaVu's extra faces beside the core ones, or a
// user's own configuration); Debian's default rules (hinting, antialiasing, synthetic bold and
// slant, generic families), named one by one, apply as they do to every program.
constexpr const char* kConfiguration = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/wqy</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/10-hinting-slight.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/10-scale-bitmap-fonts.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/10-yes-antialias.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/11-lcdfilter-default.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.avail/20-unhint-small-dejavu-sans-mono.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.avail/20-unhint-small-dejavu-sans.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.avail/20-unhint-small-dejavu-serif.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/30-metric-aliases.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/40-nonlatin.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/45-generic.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/45-latin.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/48-spacing.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/49-sansserif.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.avail/57-dejavu-sans-mono.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.avail/57-dejavu-sans.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.avail/57-dejavu-serif.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/60-generic.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/60-latin.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/65-nonlatin.conf</include>
  <include ignore_missing="yes">/usr/share/fontconfig/conf.avail/90-synthetic.conf</include>
  <selectfont>
    <rejectfont>
      <glob>/usr/share/fonts/truetype/dejavu/*</glob>
    </rejectfont>
    <acceptfont>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf</glob>
      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf</glob>
    </acceptfont>
  </selectfont>
  <!-- Whatever family is asked for: what it lacks comes from DejaVu Sans, and Chinese,
       Japanese and Korean from WenQuanYi Micro Hei. -->
  <match target="pattern">
    <edit name="family" mode="append_last">
      <string>DejaVu Sans</string>
      <string>WenQuanYi Micro Hei</string>
    </edit>
  </match>
</fontconfig>
)";
}  // namespace

// Threads that arrive during the first call wait in call_once until it ends, so none goes on with
// the work half done.
void FontConfiguration::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Starts empty: no system folder or rule applies unless the XML names it.
    FcConfig* config = FcConfigCreate();
    // The order matters: the XML names the folders and filters that the font scan uses, and only a
    // scanned configuration is made current. The first failing step stops the chain and leaves the
    // current configuration as it was. A missing rule file is no failure, since the includes carry
    // ignore_missing.
    const bool made = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue) &&
                      FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    // The current configuration holds its own reference.
    FcConfigDestroy(config);
    // Failure is logged and not thrown, so the once flag is spent and no later call tries again.
    if (!made) SystemLog::write("fonts: the project's font configuration could not be made; the system's is used");
  });
}
