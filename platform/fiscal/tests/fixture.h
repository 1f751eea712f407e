#pragma once
// Shared by the fiscal tests: the test PKI (made once per build folder) and a small batch builder.
#include <string>

#include "fiscal/testkit/golden.h"
#include "fiscal/testkit/pki.h"

namespace fiscaltest {

inline const fiscal::testkit::TestPki& Pki() {
  return fiscal::testkit::TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki");
}

inline constexpr const char* kNs = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// One ABRASF-like RPS as a document of its own (what the writer produces).
inline std::string RpsXml(int n) {
  std::string num = std::to_string(n);
  return std::string("<Rps xmlns=\"") + kNs + "\"><InfRps Id=\"Rps_" + num + "A\"><IdentificacaoRps><Numero>" + num +
         "</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps><DataEmissao>2024-05-01T10:00:00</DataEmissao>"
         "<Servico><Valores><ValorServicos>100.00</ValorServicos></Valores><Discriminacao>Conserto &amp; revis&#227;o"
         "</Discriminacao></Servico></InfRps></Rps>";
}

}  // namespace fiscaltest
