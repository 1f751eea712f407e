#pragma once
// Whether some work ends within a time: for a test of a reader that must not block or spin (a pipe,
// an endless device). The work runs in a thread of its own; work that does not end is left behind
// there (the program's end takes it) and the test fails instead of hanging. What the work writes must
// outlive the test: capture shared state by value.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace pk::testmain {

inline bool endsWithin(std::chrono::seconds limit, std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([done, work = std::move(work)] {
    work();
    done->set_value();
  }).detach();
  return ended.wait_for(limit) == std::future_status::ready;
}

}  // namespace pk::testmain
