#include "pk/endrequest.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace pk::os {

namespace {

std::atomic<bool> gRequested{false};

struct Hooks {
  std::mutex mutex;
  std::vector<std::function<void()>> list;
};

Hooks& hooks() {
  static Hooks* h = new Hooks;  // never destroyed: a request may come while the program ends
  return *h;
}

}  // namespace

void onEndRequest(std::function<void()> hook) {
  Hooks& h = hooks();
  std::lock_guard lock(h.mutex);
  h.list.push_back(std::move(hook));
}

void requestEnd() {
  if (gRequested.exchange(true)) return;
  std::vector<std::function<void()>> list;
  {
    Hooks& h = hooks();
    std::lock_guard lock(h.mutex);
    list = h.list;
  }
  for (const auto& hook : list) {
    try {
      hook();
    } catch (...) {
      // the others still run; the program ends all the same
    }
  }
}

bool endRequested() { return gRequested.load(); }

}  // namespace pk::os
