// SPDX-License-Identifier: MIT
#include "host/launcher/picture_handover.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dos/drive_overlay.h"
#include "platform/machine/program_folder.h"

namespace pc {
namespace {

using ConvertEntry = int (*)(const char*, const char*, int, char*, std::size_t);

// The module's two good results; with either, the caller goes on to the next argument. With any
// other value the text it left in `what` is taken as the reason for the failure.
constexpr int kMade = 0, kUntouched = 1;

// The picture module, opened once; nullptr with the reason when it cannot be.
ConvertEntry convert_entry(std::string& reason) {
  // Declared before `entry`, whose initialiser writes to it. It is static because that initialiser
  // runs once: a later call still finds the dlopen message from the first.
  static std::string failure;
  static ConvertEntry entry = [] {
    const std::string path = program_folder() + "/bh_picture_convert.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      failure = dlerror();
      return ConvertEntry{nullptr};
    }
    return reinterpret_cast<ConvertEntry>(dlsym(handle, "bh_convert_picture"));
  }();
  if (entry == nullptr) reason = "pictures cannot be converted: " + failure;
  return entry;
}

// The empty string means no folder has been made yet. Both the making and the removal go by that.
std::string& private_folder() {
  static std::string folder;
  return folder;
}

// Makes the folder at the first picture and reuses it after that. The string is built by the call
// in the first line, so before atexit registers the removal; exit runs these in reverse, and the
// handler still finds a live string.
bool make_private_folder() {
  if (!private_folder().empty()) return true;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/byte-herald-pictures-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so `pattern` is the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return false;
  private_folder() = pattern;
  std::atexit(remove_handed_pictures);
  return true;
}

// Only files start with one of the magic numbers: a short read of the first bytes decides.
bool may_be_picture(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char head[6] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;
  if (n >= 4 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') return true;
  // A GIF87a is not matched: it needs no conversion and stays as the person named it.
  return n == 6 && std::string(reinterpret_cast<char*>(head), 6) == "GIF89a";
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> hand_over_pictures(std::vector<std::string>& arguments, ConvertPictures mode,
                                              std::vector<HandedPicture>& handed) {
  if (mode == ConvertPictures::no) return std::nullopt;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    struct stat st;
    // Options, plain words, folders and missing files are passed over here and reach the program
    // as they were.
    if (argument.empty() || stat(argument.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!may_be_picture(argument)) continue;
    char real[PATH_MAX];
    if (realpath(argument.c_str(), real) == nullptr) continue;
    const std::string real_path = real;
    const std::size_t slash = real_path.rfind('/');
    // For `/a.png` the slash is at 0 and the substring would be empty, so the root is named
    // outright.
    const std::string folder = slash == 0 ? "/" : real_path.substr(0, slash);
    std::string reason;
    // Asked for only once a picture is found, so a run without pictures never needs the module.
    const ConvertEntry convert = convert_entry(reason);
    if (convert == nullptr) return reason;
    if (!make_private_folder()) return "no private folder for the converted pictures";
    // Numbered by the pictures handed over so far: the first is 1.gif. An untouched one adds
    // nothing to `handed`, so its number is used again.
    const std::string gif = private_folder() + "/" + std::to_string(handed.size() + 1) + ".gif";
    char what[512];
    const int outcome =
        convert(real_path.c_str(), gif.c_str(), mode == ConvertPictures::diffuse ? 1 : 0, what, sizeof what);
    if (outcome == kUntouched) continue;
    if (outcome != kMade) return base_name(argument) + " " + what;
    overlay_entry(folder, real_path.substr(slash + 1), gif);
    // Must come before the assignment below: `argument` refers to `arguments[i]`, and the person's
    // own wording of the name is gone after it.
    handed.push_back({i, base_name(argument), what});
    arguments[i] = real_path;  // a path: the launcher gives it as the drive's DOS name
  }
  return std::nullopt;
}

// May be called early and again at exit: clearing the name makes the second call do nothing. The
// error code keeps a failed removal from throwing during exit.
void remove_handed_pictures() {
  if (private_folder().empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(private_folder(), ec);
  private_folder().clear();
}

}  // namespace pc
