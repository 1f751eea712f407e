#include "engineicu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#define PK_ENGINE_ICU_PATCH 1
#endif

namespace pk::data {

#if PK_ENGINE_ICU_PATCH

namespace {

// The ICU of this process (Qt loads it): its version suffix ("72") and its folder.
std::string g_icuVersion;
std::string g_icuFolder;
std::atomic<int> g_answered{0};

// The engine asks for "libicuuc.so.<v>" and "libicui18n.so.<v>" for every version it knows (from 4.0
// up, spelled three ways each) until one loads. Each miss searches the dynamic loader's cache, which
// the loader maps and unmaps again around every call; an unmap in a threaded process interrupts every
// processor running it. Several hundred misses made up most of a process's first attach, and several
// times more on a busy machine. A version other than the process's own is looked for only in the
// folder of the process's own ICU: one failed open, and the engine reads the loader's usual error.
void* engineDlopen(const char* file, int mode) {
  if (file && !std::strchr(file, '/')) {
    const std::string_view name(file);
    for (std::string_view prefix : {std::string_view("libicuuc.so."), std::string_view("libicui18n.so.")})
      if (name.starts_with(prefix) && name.substr(prefix.size()) != g_icuVersion) {
        g_answered.fetch_add(1, std::memory_order_relaxed);
        return ::dlopen((g_icuFolder + '/' + file).c_str(), mode);
      }
  }
  return ::dlopen(file, mode);
}

int findIcu(dl_phdr_info* info, size_t, void*) {
  const std::string_view path(info->dlpi_name ? info->dlpi_name : "");
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return 0;
  const std::string_view base = path.substr(slash + 1);
  constexpr std::string_view prefix("libicuuc.so.");
  if (!base.starts_with(prefix) || base.size() == prefix.size()) return 0;
  g_icuVersion = std::string(base.substr(prefix.size()));
  g_icuFolder = std::string(path.substr(0, slash));
  return 1;
}

struct Relro {
  ElfW(Addr) base = 0;
  uintptr_t from = 0, to = 0;
};

int findRelro(dl_phdr_info* info, size_t, void* data) {
  auto* r = static_cast<Relro*>(data);
  if (info->dlpi_addr != r->base) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_GNU_RELRO) {
      r->from = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
      r->to = r->from + info->dlpi_phdr[i].p_memsz;
    }
  return 1;
}

// Points the loaded object's imports of dlopen at engineDlopen; true when one was found.
bool redirectDlopen(link_map* lm) {
  const auto at = [lm](ElfW(Addr) p) { return p < lm->l_addr ? p + lm->l_addr : p; };
  const ElfW(Sym)* symtab = nullptr;
  const char* strtab = nullptr;
  ElfW(Addr) tables[2] = {0, 0};
  size_t sizes[2] = {0, 0};
  bool rela = true;
  for (const ElfW(Dyn)* d = lm->l_ld; d->d_tag != DT_NULL; ++d) switch (d->d_tag) {
      case DT_SYMTAB: symtab = reinterpret_cast<const ElfW(Sym)*>(at(d->d_un.d_ptr)); break;
      case DT_STRTAB: strtab = reinterpret_cast<const char*>(at(d->d_un.d_ptr)); break;
      case DT_JMPREL: tables[0] = at(d->d_un.d_ptr); break;
      case DT_PLTRELSZ: sizes[0] = d->d_un.d_val; break;
      case DT_PLTREL: rela = d->d_un.d_val == DT_RELA; break;
      case DT_RELA: tables[1] = at(d->d_un.d_ptr); break;
      case DT_RELASZ: sizes[1] = d->d_un.d_val; break;
      default: break;
    }
  if (!symtab || !strtab || !rela) return false;
  Relro relro{lm->l_addr};
  dl_iterate_phdr(findRelro, &relro);
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  bool done = false;
  for (int t = 0; t < 2; ++t) {
    const auto* r = reinterpret_cast<const ElfW(Rela)*>(tables[t]);
    for (size_t i = 0; r && i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
#if __ELF_NATIVE_CLASS == 64
      const auto sym = ELF64_R_SYM(r[i].r_info);
#else
      const auto sym = ELF32_R_SYM(r[i].r_info);
#endif
      if (sym == 0 || std::strcmp(strtab + symtab[sym].st_name, "dlopen") != 0) continue;
      auto* slot = reinterpret_cast<void**>(lm->l_addr + r[i].r_offset);
      const uintptr_t start = reinterpret_cast<uintptr_t>(slot) & ~(page - 1);
      if (mprotect(reinterpret_cast<void*>(start), page, PROT_READ | PROT_WRITE) != 0) continue;
      *slot = reinterpret_cast<void*>(&engineDlopen);
      // The loader made read-only the whole pages of the object's relocation-read-only part, no more.
      if (start >= (relro.from & ~(page - 1)) && start < (relro.to & ~(page - 1)))
        mprotect(reinterpret_cast<void*>(start), page, PROT_READ);
      done = true;
    }
  }
  return done;
}

}  // namespace

void shortenEngineIcuSearch(const QString& engineRoot) {
  if (engineRoot.isEmpty() || !dl_iterate_phdr(findIcu, nullptr)) return;
  const QDir plugins(engineRoot + QStringLiteral("/plugins"));
  for (const QString& name : plugins.entryList({QStringLiteral("libEngine*.so")}, QDir::Files)) {
    // Loaded now, before the client library loads it (it gets this same copy), under the real path the
    // client library names it by (it checks its entry point comes from that file): kept for the process.
    const QString path = QFileInfo(plugins.filePath(name)).canonicalFilePath();
    void* engine = path.isEmpty() ? nullptr : ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    link_map* lm = nullptr;
    if (engine && dlinfo(engine, RTLD_DI_LINKMAP, &lm) == 0 && lm) redirectDlopen(lm);
  }
}

int engineIcuVersionsAnswered() { return g_answered.load(std::memory_order_relaxed); }

#else

void shortenEngineIcuSearch(const QString&) {}
int engineIcuVersionsAnswered() { return 0; }

#endif

}  // namespace pk::data
