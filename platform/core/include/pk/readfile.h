#pragma once
// Reading a file that a user or a folder supplies (a report template, a data file, a certificate, an
// import, a definition): only a regular file is read, opened without blocking, so a pipe nobody writes
// to, an endless device or a folder is refused at once with the reason instead of hanging the reader
// or filling the memory; a file past its bound is refused too, never read cut, and the reading stops
// there (a file that says it is empty and reads on without end, as some system files do, included).
// Every reader of such a file goes through here, giving the bound its content can have (the INI files
// through openRegularFile).
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace pk {

// Why a file could not be read or written, in the user's words, from the system's error number
// ("sem permissão de acesso", "o disco está cheio"; the system's own text for a rare one).
std::string fileErrorText(int error);

// Whether a link in the file's place is followed. A file the programs keep in a folder other users
// write (the filter values) is only ever put there whole by the programs themselves (pk/writefile.h),
// so a link standing there was put by someone else: its target is not read as the file (nor copied
// back to where others read it). Own: a file the programs keep for one user there (the window layout)
// is read only when it is that user's own as well: one another user put in its place is theirs.
enum class Links { Follow, Refuse, Own };

// Opens `path` to be read when it is a regular file, without blocking: the descriptor (the caller
// closes it) and its size in `size`; -1 when it cannot be read, with `why` empty when nothing is there
// and the reason in the user's words when something is ("não é um arquivo comum, é um canal (FIFO)").
int openRegularFile(const std::string& path, std::string& why, off_t* size = nullptr, Links links = Links::Follow);

struct FileBytes {
  enum class Status { Read, Missing, Unreadable, TooLarge };
  Status status = Status::Missing;
  std::string bytes;   // the whole file when Read
  std::string reason;  // why not, in the user's words (Unreadable and TooLarge)
  bool read() const { return status == Status::Read; }
};

// The whole of `path`, when it is a regular file of at most `maxBytes`: every caller names the bound its
// content can have, and a file past it is refused (TooLarge, "passa de 64 MiB") as soon as its size or
// its reading passes it.
FileBytes readRegularFile(const std::string& path, std::size_t maxBytes, Links links = Links::Follow);

}  // namespace pk
