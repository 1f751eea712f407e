#pragma once
// Picture libraries: a shared library that serves pictures by name through one C entry point,
//   extern "C" const char* pk_find_resource(const char* name, unsigned long* size, int* kind);
// which answers the picture's bytes (an SVG document; null when the name is unknown; names are
// matched without regard to ASCII case), its size, and its kind (icon, bitmap or PNG picture: what
// the caller asked for by that name). Pictures are drawn for any size; callers render them with
// Qt SVG at the size the name says (ICO16_, ICO24_, ICO32_, *_24, *_32) or the size they need.
//
// ResourceBank loads such a library by file name and keeps it loaded for the process's life.
#include <dlfcn.h>

#include <optional>
#include <string>
#include <string_view>

namespace pk {

enum class ResourceKind { Icon = 1, Bitmap = 2, Png = 3 };

struct Resource {
  ResourceKind kind;
  std::string_view svg;  // points into the loaded library
};

class ResourceBank {
 public:
  ResourceBank() = default;
  // A library that cannot be loaded leaves the bank empty: every look-up then fails.
  explicit ResourceBank(const std::string& libraryPath) { load(libraryPath); }
  bool load(const std::string& libraryPath) {
    void* handle = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    find_ = handle ? reinterpret_cast<Find>(::dlsym(handle, "pk_find_resource")) : nullptr;
    return find_ != nullptr;
  }
  bool loaded() const { return find_ != nullptr; }
  std::optional<Resource> find(const std::string& name) const {
    if (!find_) return std::nullopt;
    unsigned long size = 0;
    int kind = 0;
    const char* data = find_(name.c_str(), &size, &kind);
    if (!data) return std::nullopt;
    return Resource{static_cast<ResourceKind>(kind), std::string_view(data, size)};
  }

 private:
  using Find = const char* (*)(const char*, unsigned long*, int*);
  Find find_ = nullptr;
};

}  // namespace pk
