#include "pk/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pk {

std::string fileErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "sem permissão de acesso";
    case EROFS: return "o disco só permite leitura";
    case ENOSPC:
    case EDQUOT: return "o disco está cheio";
    case ENOENT: return "o arquivo ou a pasta não existe";
    case ENOTDIR: return "uma parte do caminho não é uma pasta";
    case EISDIR: return "é uma pasta";
    case ELOOP: return "os atalhos do caminho voltam sobre si mesmos";
    case ENAMETOOLONG: return "o nome é longo demais";
    case EIO: return "erro de leitura ou gravação no disco";
    default: return std::strerror(error);
  }
}

namespace {

std::string notRegularText(mode_t mode) {
  if (S_ISDIR(mode)) return "não é um arquivo comum, é uma pasta";
  if (S_ISFIFO(mode)) return "não é um arquivo comum, é um canal (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "não é um arquivo comum, é um dispositivo";
  if (S_ISSOCK(mode)) return "não é um arquivo comum, é um soquete";
  if (S_ISLNK(mode)) return "não é um arquivo comum, é um link simbólico";
  return "não é um arquivo comum";
}

// Why `path` could not be opened: what stands there when it is no regular file (a socket refuses the
// opening itself, with the system's "no such device"; a link refused is a "loop"), else the error.
std::string openErrorText(const std::string& path, int error, Links links) {
  struct stat st {};
  const int found = links != Links::Follow ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
  if (found == 0 && !S_ISREG(st.st_mode)) return notRegularText(st.st_mode);
  return fileErrorText(error);
}

std::string sizeText(std::size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

int openRegularFile(const std::string& path, std::string& why, off_t* size, Links links) {
  why.clear();
  // Without blocking: a pipe nobody writes to would hold the open for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links != Links::Follow ? O_NOFOLLOW : 0));
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) why = openErrorText(path, error, links);  // else: nothing there
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) why = fileErrorText(errno);
  else if (!S_ISREG(st.st_mode)) why = notRegularText(st.st_mode);  // a device reads on without end
  else if (links == Links::Own && st.st_uid != ::geteuid()) why = "o arquivo é de outro usuário";
  if (!why.empty()) {
    ::close(fd);
    return -1;
  }
  if (size) *size = st.st_size;
  return fd;
}

FileBytes readRegularFile(const std::string& path, std::size_t maxBytes, Links links) {
  FileBytes out;
  off_t size = 0;
  const int fd = openRegularFile(path, out.reason, &size, links);
  if (fd < 0) {
    out.status = out.reason.empty() ? FileBytes::Status::Missing : FileBytes::Status::Unreadable;
    return out;
  }
  auto tooLarge = [&] {
    ::close(fd);
    out.bytes.clear();
    out.bytes.shrink_to_fit();
    out.status = FileBytes::Status::TooLarge;
    out.reason = "passa de " + sizeText(maxBytes);
    return out;
  };
  if (maxBytes != std::string::npos && size > 0 && std::size_t(size) > maxBytes) return tooLarge();
  out.bytes.reserve(std::min(std::size_t(std::max<off_t>(size, 0)), maxBytes));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      out.reason = fileErrorText(errno);
      ::close(fd);
      out.bytes.clear();
      out.status = FileBytes::Status::Unreadable;
      return out;
    }
    if (got == 0) break;
    // A file that grows while it is read still stops at the bound.
    if (maxBytes != std::string::npos && std::size_t(got) > maxBytes - out.bytes.size()) return tooLarge();
    out.bytes.append(buffer, std::size_t(got));
  }
  ::close(fd);
  out.status = FileBytes::Status::Read;
  return out;
}

}  // namespace pk
