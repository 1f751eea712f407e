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

// Which signatures XmlSecVerify checks: all of them, or only the last in document order (a message
// whose earlier signatures were made on documents of their own before they were put into it).
enum class XmlSecSignatures { All, Last };

// An independent check of a signed XML file, with the XML-signature library in this process: every
// ds:Signature (document order) is verified as its own start node, after the attribute `idAttr` of
// every element carrying it is registered as an ID (empty: none); the key must come from the X.509
// certificate of KeyInfo, which must chain to the CA of `caFile` (PEM) at the current time. False
// when there is no signature or any fails; then `output` says which and what the library said.
bool XmlSecVerify(const std::string& xmlFile, const std::string& caFile, std::string* output = nullptr,
                  const std::string& idAttr = "Id", XmlSecSignatures which = XmlSecSignatures::All);

// A deterministic clock for tests: sets the fiscal layer's clock to a fixed instant while alive.
class FixedClock {
 public:
  explicit FixedClock(long long epochSeconds);
  ~FixedClock();
  void Set(long long epochSeconds);
};

}  // namespace fiscal::testkit
