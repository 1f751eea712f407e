#pragma once
// The user's window layout file <program folder>/Temp/<user id>ws.dat (INI text, one section per
// window class: the base windows, the list windows' grids, the main window). It is the working copy of
// the layout kept in the user's database row: written from it at log-in, copied back at log-out.
//
// Temp/ is shared by every user of the installation, so the file is theirs alone only as long as no
// one else's file is taken for it: it is only ever replaced whole (pk/writefile.h: a link, a pipe or
// anything else standing in its place is replaced itself, never written through), and read only when
// it is a regular file the user owns (a link there is not followed: its target, someone else's file,
// would be read as the layout and written back where others read it; nor is a file another user put
// in its place while the user was logged in), within a bound no layout comes near.
#include <QString>

#include <cstddef>
#include <optional>

namespace pk {
class IniFile;
}

namespace shared {

inline constexpr std::size_t kMaxLayoutBytes = 1024 * 1024;
// Only the user's programs read it.
inline constexpr unsigned kLayoutFileMode = 0600;

QString UserLayoutFile(const QString& programFolder, int userId);

// Reads the layout into `ini`, bound to the file so that it saves back (save with kLayoutFileMode). A
// file that is not there, or is no regular file the user owns (it is then never saved over), or passes
// the bound (not the user's layout: it is replaced by the next save) reads as an empty layout.
void LoadUserLayout(pk::IniFile& ini, const QString& path);

// The log-in's copy of the database's layout: false when the file could not be replaced.
bool ReplaceUserLayout(const QString& path, const QString& text);

// The log-out's copy back: the file's text, or nothing when it cannot be read whole as the user's own
// (the database then keeps the layout it holds).
std::optional<QString> UserLayoutText(const QString& path);

}  // namespace shared
