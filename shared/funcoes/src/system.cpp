// Processes, system facts, the registry stand-in, the daily log and the scramblers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "shared/Funcoes.h"
#include "pk/codepage.h"
#include "pk/ini.h"
#include "pk/log.h"
#include "pk/process.h"
#include "pk/scramble.h"
#include "pk/writefile.h"

namespace Funcoes {

namespace fs = std::filesystem;

// ---- processes ----

void OpenExec(const std::string& program, const std::vector<std::string>& args) {
  pk::os::startDetached(program, args);  // nobody waits: collected when it ends, never a zombie
}

int OpenExecAndWait(const std::string& program, const std::vector<std::string>& args, int /*showMode*/,
                    int* exitCode) {
  int pid;
  try {
    pid = pk::os::startProcess(program, args);
  } catch (const std::system_error&) {
    return -1;
  }
  int code = pk::os::waitProcess(pid).value_or(-1);
  if (exitCode) *exitCode = code;
  return 0;
}

bool FindProcess(std::string_view programName, int& processId) {
  auto pid = pk::os::findProcess(programName);
  processId = pid.value_or(0);
  return pid.has_value();
}

void KillProcess(std::string_view programName) {
  if (programName.empty()) return;
  if (auto pid = pk::os::findProcess(programName)) pk::os::endProcess(*pid);
}

int FindProcessEx(std::string_view fullPath) { return pk::os::findProcessByPath(fullPath).value_or(0); }

void KillProcessEx(int processId) {
  if (processId != 0) pk::os::endProcess(processId);
}

// ---- system ----

std::string GetSys32Dir() { return "/usr/bin"; }

std::string GetComputerNameFunc() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return pk::trimBlanks(buf);
}

// ---- registry stand-in ----

namespace {

std::mutex g_regMutex;
std::string g_regFile;

std::string registryFile() {
  if (!g_regFile.empty()) return g_regFile;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
  else base = "/tmp";
  return base + "/Pelruk/registry.ini";
}

std::string sectionOf(RootKey root, std::string_view key) {
  static const char* names[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                "HKEY_CURRENT_CONFIG"};
  std::string k(key);
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return std::string(names[static_cast<int>(root)]) + "\\" + k;
}

}  // namespace

void SetRegistryFile(std::string path) {
  std::lock_guard lock(g_regMutex);
  g_regFile = std::move(path);
}

bool RegExists(RootKey root, std::string_view key, std::string_view name) {
  std::lock_guard lock(g_regMutex);
  pk::IniFile ini(registryFile());
  return ini.valueExists(sectionOf(root, key), name);
}

std::string GetRegValue(RootKey root, std::string_view key, std::string_view name) {
  std::lock_guard lock(g_regMutex);
  pk::IniFile ini(registryFile());
  ini.setTrimValues(false);
  return ini.readString(sectionOf(root, key), name);
}

bool SetRegValue(RootKey root, std::string_view key, std::string_view name, std::string_view value) {
  std::lock_guard lock(g_regMutex);
  std::string file = registryFile();
  std::error_code ec;
  fs::create_directories(fs::path(file).parent_path(), ec);
  pk::IniFile ini(file);
  ini.writeString(sectionOf(root, key), name, value);
  try {
    ini.save(0600);
  } catch (const std::exception&) {
    // the original answers true whatever happened; a failed write is at least not hidden here
    return false;
  }
  return true;
}

// ---- log ----

void LogTo(const std::string& programFolder, DateTime now, std::string_view message) {
  pk::log::appendTo(programFolder, now, message);
}

void Log(std::string_view message) { pk::log::append(message); }

// ---- scramblers ----

std::string Criptografa(std::string_view bytes) { return pk::scramble::shift(bytes); }
std::string Descriptografa(std::string_view bytes) { return pk::scramble::unshift(bytes); }

namespace {

std::string readAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot read " + name);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read " + name);
  return bytes;
}

// Writes beside the target and renames over it, so the target is never left half written or gone.
void writeAtomically(const std::string& name, const std::string& bytes, mode_t mode) {
  if (const int error = pk::replaceFile(name, bytes, mode))
    throw std::system_error(error, std::generic_category(), "cannot write " + name);
}

mode_t modeOf(const std::string& name, mode_t fallback) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

}  // namespace

void EncriptFile(const std::string& fileName) {
  std::string bytes = readAll(fileName);
  writeAtomically(fileName, Criptografa(bytes), modeOf(fileName, 0644));
}

void DecriptFile(const std::string& source, const std::string& target) {
  std::string bytes = readAll(source);
  writeAtomically(target, Descriptografa(bytes), modeOf(target, 0644));
}

std::string EncriptPass(std::string_view plainAnsi) { return pk::scramble::encryptPass(plainAnsi); }

std::string DecriptPass(std::string_view hex) { return pk::scramble::decryptPass(hex).value_or(std::string()); }

}  // namespace Funcoes
