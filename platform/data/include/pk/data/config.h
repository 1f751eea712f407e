#pragma once
// The database password of Config.ini, section DATABASE, as every program of the system reads it.
//
// Password is kept scrambled (other programs read it too). One that cannot be unscrambled is
// refused with ConfigError, never replaced by a default: a damaged or hand-edited value must not
// silently log in as the administrator. An empty Password means the administrator's default
// password, itself a setting ([DATABASE] DefaultPassword) whose default is the database
// package's historical one.
#include <QString>

#include <cstddef>
#include <stdexcept>

namespace pk {
class IniFile;
}

namespace pk::data {

inline constexpr const char* kDefaultAdminPassword = "tulipgate";
// The most of Config.ini a program reads: its settings take a few KiB.
inline constexpr std::size_t kMaxConfigBytes = 1024 * 1024;

// Config.ini could not be used: the message is for the user (Portuguese).
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The unscrambled [DATABASE] Password; "" when it is empty or missing. Throws ConfigError.
QString configPassword(const pk::IniFile& ini);
// [DATABASE] DefaultPassword, else kDefaultAdminPassword.
QString defaultAdminPassword(const pk::IniFile& ini);

}  // namespace pk::data
