#pragma once
// Name folding shared by the registry's sources (not part of its interface).
#include <QString>

namespace vx::detail {

// Names are compared upper-cased in ASCII only, as every name comparison of the system does.
inline QString upperAscii(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return r;
}

}  // namespace vx::detail
