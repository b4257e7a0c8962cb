// SPDX-License-Identifier: MIT
#include "platform/dos/drive_overlay.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace pc {
namespace {

// The session's overlays: made by the launcher before the first program, then only read.
struct Overlays {
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, std::string> shown;
  std::atomic<uint64_t> generation{0};
};

Overlays& overlays() {
  static Overlays* table = new Overlays;  // never destroyed: listings may be made at exit
  return *table;
}

}  // namespace

void overlay_entry(const std::string& folder, const std::string& host_name, const std::string& shown) {
  Overlays& o = overlays();
  const std::lock_guard<std::mutex> hold(o.lock);
  o.shown[{folder, host_name}] = shown;
  ++o.generation;
}

std::string overlay_of(const std::string& folder, const std::string& host_name) {
  Overlays& o = overlays();
  if (o.generation == 0) return {};
  const std::lock_guard<std::mutex> hold(o.lock);
  const auto found = o.shown.find({folder, host_name});
  return found == o.shown.end() ? std::string() : found->second;
}

uint64_t overlay_generation() {
  return overlays().generation;
}

}  // namespace pc
