#pragma once
// Tests of files that cannot be read and folders that take no file. Root reads and writes any file
// whatever its mode, through two capabilities (DAC override and DAC read-search), so such a test run as
// root would prove nothing:
// - NoFileOverride takes them away from the calling thread while it lives (capabilities are a thread's
//   own; the other threads keep theirs) and gives them back after. Without root it does nothing: the
//   modes alone refuse. It does not suit a test that reaches the embedded database engine meanwhile
//   (the engine's lock files belong to its own user): such a test meets a file that cannot be opened
//   for another reason instead (a link that leads back to itself).
// - UnwritableFolder makes a folder take no new file, for root too: mode 0555, and as root the
//   immutable attribute as well; both undone when it goes. ok() is false where neither holds (a file
//   system without the attribute): the test then has nothing to show.
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace pk::testmain {

class NoFileOverride {
 public:
  NoFileOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~NoFileOverride() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  NoFileOverride(const NoFileOverride&) = delete;
  NoFileOverride& operator=(const NoFileOverride&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::string path) : path_(std::move(path)) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;
    mode_ = st.st_mode & 07777;
    ::chmod(path_.c_str(), 0555);
    if (::geteuid() == 0) immutable_ = setImmutable(true);
    ok_ = ::geteuid() != 0 || immutable_;
  }
  ~UnwritableFolder() {
    if (immutable_) setImmutable(false);
    if (mode_) ::chmod(path_.c_str(), mode_);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  bool ok() const { return ok_; }

 private:
  bool setImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  std::string path_;
  mode_t mode_ = 0;
  bool immutable_ = false;
  bool ok_ = false;
};

}  // namespace pk::testmain
