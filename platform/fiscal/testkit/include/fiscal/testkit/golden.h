#pragma once
// Golden-file comparison and a few helpers shared by the fiscal tests.
#include <string>
#include <vector>

namespace fiscal::testkit {

// Compares `actual` with the file `goldenPath`. When they differ, writes `actual` beside it as
// <golden>.actual and returns a short description of the first difference; empty when equal.
// With the environment variable PK_UPDATE_GOLDEN=1 the golden file is (re)written instead.
std::string CompareGolden(const std::string& actual, const std::string& goldenPath);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// A fresh folder under the system temp folder (removed by the caller or left for inspection).
std::string MakeTempDir(const std::string& tag);

// Runs a program with an argument vector (no shell); returns its exit code and combined output.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// Verifies every signature of an XML file with `xmlsec1 --verify` against the test CA (independent
// check). Returns true on success; the tool's output goes to `output`.
bool XmlSecVerify(const std::string& xmlFile, const std::string& caFile, std::string* output = nullptr,
                  const std::string& idAttr = "Id");

// A deterministic clock for tests: sets the fiscal layer's clock to a fixed instant while alive.
class FixedClock {
 public:
  explicit FixedClock(long long epochSeconds);
  ~FixedClock();
  void Set(long long epochSeconds);
};

}  // namespace fiscal::testkit
