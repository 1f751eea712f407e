#pragma once
// A text given in CDATA is its characters: the steps that treat a reply's markup as text leave it whole.
#include <functional>
#include <string>
#include <string_view>

namespace fiscal {

// `s` with `f` applied to each run of it outside its CDATA sections, every section kept as it stands
// (an unclosed one is no section): a text given in CDATA is never decoded or escaped again.
std::string OutsideCdata(std::string_view s, const std::function<std::string(std::string_view)>& f);

}  // namespace fiscal
