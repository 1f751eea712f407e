#pragma once
// The program's daily log: "dd/MM/yyyy hh:mm:ss: message" lines (CR LF, Windows-1252) appended to
// <program folder>/Logs/yyyy/MM/dd.log. Never throws: a line that cannot be written is lost.
#include <chrono>
#include <string>
#include <string_view>

namespace pk::log {

void append(std::string_view message);
void appendTo(const std::string& programFolder, std::chrono::local_seconds now, std::string_view message);

}  // namespace pk::log
