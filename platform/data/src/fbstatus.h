#pragma once
// The client library's status vector as text (for the layer's own calls to the client library).
#include <ibase.h>

#include <string>

namespace pk::data {

inline std::string statusText(const ISC_STATUS* status) {
  std::string text;
  char buf[512];
  const ISC_STATUS* p = status;
  while (fb_interpret(buf, sizeof buf, &p)) {
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

}  // namespace pk::data
