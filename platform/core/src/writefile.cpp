#include "pk/writefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace pk {

ReplacingFile::ReplacingFile(std::string path, unsigned mode) : path_(std::move(path)) {
  const std::size_t slash = path_.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::random_device random;
  // A name nobody foresees, created only when nothing stands there (nor a link to elsewhere): in a
  // folder other users write, no one can have put the temporary file in place beforehand.
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    temp_ = dir + "." + name + "." + std::to_string(random()) + ".tmp";
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  created_ = true;
  if (::fchmod(fd_, mode) != 0) error_ = errno;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (created_) ::unlink(temp_.c_str());
}

bool ReplacingFile::write(std::string_view bytes) {
  while (error_ == 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    else bytes.remove_prefix(std::size_t(n));
  }
  return error_ == 0;
}

int ReplacingFile::commit(int failed) {
  if (error_ == 0) error_ = failed;
  if (fd_ < 0) return error_ ? error_ : EBADF;
  if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  // rename replaces the name itself: a link standing there goes, its target stays as it was.
  if (error_ == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_ != 0) ::unlink(temp_.c_str());
  created_ = false;
  return error_;
}

int replaceFile(const std::string& path, std::string_view bytes, unsigned mode) {
  ReplacingFile file(path, mode);
  file.write(bytes);
  return file.commit();
}

}  // namespace pk
