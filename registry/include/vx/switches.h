#pragma once
// Start switches: the fixed first argument by which the system's own programs prove to each
// other that the system itself started them. One place, so the caller and the callee agree.

namespace vx::switches {

inline constexpr const char* kTaxslip = "-TXS734";    // NFS-e issuing program
inline constexpr const char* kSheetgen = "-SG81";     // grid printer
inline constexpr const char* kSelfpatch = "-417";     // outside updater, started by the host
inline constexpr const char* kPartfetch = "-cnpjfx";  // company-data fetcher
inline constexpr const char* kNoHelper = "-nohelper"; // host: no border decoration of forms

}  // namespace vx::switches
