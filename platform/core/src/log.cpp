// The program's daily log.
#include "pk/log.h"

#include "pk/codepage.h"
#include "pk/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace pk::log {

namespace fs = std::filesystem;

void appendTo(const std::string& programFolder, std::chrono::local_seconds now, std::string_view message) {
  try {
    using namespace std::chrono;
    auto day = floor<days>(now);
    year_month_day d{sys_days(day.time_since_epoch())};
    hh_mm_ss<seconds> t(now - day);
    char folder[32], file[16], stamp[32];
    std::snprintf(folder, sizeof folder, "Logs/%04d/%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()));
    std::snprintf(file, sizeof file, "%02u.log", static_cast<unsigned>(d.day()));
    std::snprintf(stamp, sizeof stamp, "%02u/%02u/%04d %02d:%02d:%02d: ", static_cast<unsigned>(d.day()),
                  static_cast<unsigned>(d.month()), static_cast<int>(d.year()), static_cast<int>(t.hours().count()),
                  static_cast<int>(t.minutes().count()), static_cast<int>(t.seconds().count()));
    fs::path dir = fs::path(programFolder) / folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return;
    std::string line = pk::codepage::utf8ToCp1252(std::string(stamp) + std::string(message)) + "\r\n";
    // Never through a link (in a folder other users write, the line would go into another's file), and
    // without waiting on a pipe put in the file's place.
    int fd = ::open((dir / file).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return;
    // one write per line, so lines of two writers never interleave
    [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
  } catch (...) {
    // the log never raises: the message is lost
  }
}

void append(std::string_view message) {
  using namespace std::chrono;
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  year_month_day d{year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                   day(static_cast<unsigned>(tm.tm_mday))};
  appendTo(pk::os::programDir(), local_days(d) + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec), message);
}

}  // namespace pk::log
