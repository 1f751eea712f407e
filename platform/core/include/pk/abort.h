#pragma once
// The silent abort: ends an operation without a message. Every layer's abort derives from it, so
// a catcher that knows no window library (the grid, the application's event loop) can tell it
// from a real error.
#include <exception>

namespace pk {

struct SilentAbort : std::exception {
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace pk
