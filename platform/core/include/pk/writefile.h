#pragma once
// Writing a file the programs keep (a user's window layout, the report filter values, the grid
// print-out's hand-over, a definition, a saved document): the new content goes to a temporary file
// beside it, created afresh (never through a link, never over something already there), and is
// renamed over the name only when whole. A reader never sees half a file, a failed write leaves the
// old one as it was, and whatever stands in the name's place (a link, a pipe, another user's file
// planted in a shared folder) is replaced itself: what a link points to is never opened nor changed.
// Every writer of such a file goes through here.
#include <string>
#include <string_view>

namespace pk {

// The new content of `path`, written aside until commit(). The descriptor takes the bytes (directly
// or through a stream opened on it); the temporary file goes when the object does, unless committed.
class ReplacingFile {
 public:
  // Creates the temporary file with `mode` (not narrowed by the umask: 0600 for what is private).
  explicit ReplacingFile(std::string path, unsigned mode = 0644);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // The system's error number of the first failure (0 while everything went well).
  int error() const { return error_; }
  // Appends `bytes`; false (and error() set) when they could not be written.
  bool write(std::string_view bytes);
  // Makes the content durable and puts it in the name's place: 0, or the error number (the name then
  // keeps what it held). `failed` records a failure of the caller's own writing first (the file then
  // never replaces anything).
  int commit(int failed = 0);

 private:
  std::string path_, temp_;
  int fd_ = -1;
  int error_ = 0;
  bool created_ = false;  // the temporary file is there, ours to remove
};

// `bytes` as the whole new content of `path`: 0, or the system's error number (see fileErrorText).
int replaceFile(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace pk
