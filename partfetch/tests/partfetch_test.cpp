// partfetch against a loopback HTTPS stand-in of the public CNPJ service: the answer written to
// Config.ini [CNPJ], and what the user is told when there is no answer.
#include "partfetch/partfetch.h"

#include "fiscal/testkit/pki.h"
#include "fiscal/testkit/standin.h"
#include "pk/ini.h"
#include "vx/switches.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using fiscal::testkit::CannedReply;
using fiscal::testkit::StandIn;
using fiscal::testkit::TestPki;

namespace {

const TestPki& Pki() { return TestPki::Get(std::string(PK_DIST_DIR) + "/../test-pki"); }

std::unique_ptr<StandIn> HttpsStandIn(bool trusted = true) {
  StandIn::Options o;
  o.https = true;
  o.certFile = trusted ? Pki().serverCertFile : Pki().otherServerCertFile;
  o.keyFile = trusted ? Pki().serverKeyFile : Pki().otherServerKeyFile;
  return std::make_unique<StandIn>(o);
}

CannedReply Json(int status, std::string body) {
  CannedReply r;
  r.status = status;
  r.contentType = "application/json; charset=utf-8";
  r.body = std::move(body);
  return r;
}

// What the service gives for a company (numbers as it may send them: the CEP as a number).
const char* kFound = R"({"cnpj":"11444777000161","razao_social":"OFICINA BOA VISTA LTDA","nome_fantasia":"BOA VISTA",
  "descricao_tipo_de_logradouro":"AVENIDA","logradouro":"PAULISTA","numero":"1578","complemento":"ANDAR 4\nSALA 2",
  "bairro":"BELA VISTA","municipio":"SAO PAULO","uf":"SP","cep":1311200,"capital_social":1000.5})";

// A program folder whose Config.ini points at `url`, with an old answer in [CNPJ] that the caller
// has marked stale.
struct Folder {
  QTemporaryDir dir;
  std::vector<QString> told;
  explicit Folder(const std::string& url) {
    const std::string text = "[DATABASE]\nHost=servidor\n[CNPJ]\nUsado=0\nCNPJ=04252011000110\nRazao=VELHA LTDA\n"
                             "[BUSCA_CNPJ]\nURL=" + url + "\nCAFile=" + Pki().caFile + "\nTimeOut=5\n";
    QFile f(dir.path() + "/Config.ini");
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
  }
  int run(const QString& cnpj) {
    return partfetch::Run({QString::fromLatin1(vx::switches::kPartfetch), cnpj}, dir.path(), nullptr,
                          [this](const QString& m) { told.push_back(m); });
  }
  pk::IniFile ini() const { return pk::IniFile((dir.path() + "/Config.ini").toStdString()); }
  std::string key(const char* name) const { return ini().readString("CNPJ", name); }
};

}  // namespace

TEST(Partfetch, FoundCompanyFillsTheAnswer) {
  auto service = HttpsStandIn();
  service->SetDefaultReply(Json(404, R"({"message":"não encontrado"})"));
  service->SetReply("/api/cnpj/v1/11444777000161", Json(200, kFound));
  Folder folder(service->BaseUrl() + "/api/cnpj/v1/");  // a trailing slash is not doubled

  EXPECT_EQ(folder.run("11444777000161"), partfetch::kAnswered);
  EXPECT_TRUE(folder.told.empty()) << folder.told.front().toStdString();
  const auto requests = service->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/cnpj/v1/11444777000161");
  EXPECT_EQ(requests[0].Header("Accept"), "application/json");

  const pk::IniFile ini = folder.ini();
  EXPECT_TRUE(ini.readBool("CNPJ", "Usado"));
  const std::vector<std::pair<const char*, std::string>> expected = {
      {"CNPJ", "11444777000161"}, {"Razao", "OFICINA BOA VISTA LTDA"}, {"Fantasia", "BOA VISTA"},
      {"Endereco", "AVENIDA PAULISTA"}, {"Numero", "1578"}, {"Complemento", "ANDAR 4 SALA 2"},
      {"CEP", "01311200"}, {"Bairro", "BELA VISTA"}, {"Cidade", "SAO PAULO"}, {"Estado", "SP"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(ini.readString("CNPJ", key), value) << key;
  EXPECT_EQ(ini.readString("DATABASE", "Host"), "servidor");  // the rest of Config.ini is kept
  EXPECT_EQ(ini.readString("BUSCA_CNPJ", "CAFile"), Pki().caFile);
}

// Every way of getting no data: the user is told why in Portuguese, and the stale answer stays stale.
TEST(Partfetch, NoDataLeavesTheAnswerStaleAndSaysWhy) {
  auto service = HttpsStandIn();
  auto untrusted = HttpsStandIn(false);
  untrusted->SetDefaultReply(Json(200, kFound));
  int downPort = 0;
  {
    StandIn gone{StandIn::Options{}};
    downPort = gone.Port();
  }
  struct Case {
    const char* name;
    std::optional<CannedReply> reply;  // none: ask `url` instead of the stand-in
    std::string url;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"unknown CNPJ", Json(404, R"({"message":"CNPJ 11444777000161 não encontrado.","type":"not_found"})"), {},
       "O CNPJ 11.444.777/0001-61 não foi encontrado no serviço de consulta (CNPJ 11444777000161 não encontrado.). "
       "Informe os dados da empresa manualmente."},
      {"not JSON", CannedReply{200, "text/html", "<html><body>Manutenção</body></html>", {}, 0}, {},
       "não pôde ser lida"},
      {"JSON without a company", Json(200, R"({"status":"OK"})"), {}, "não pôde ser lida"},
      {"another company", Json(200, R"({"cnpj":"04252011000110","razao_social":"OUTRA LTDA"})"), {},
       "não pôde ser lida"},
      {"server error", Json(502, R"({"message":"Serviço indisponível"})"), {},
       "respondeu com erro (HTTP 502: Serviço indisponível)"},
      {"too many requests", Json(429, "{}"), {}, "excesso de pedidos"},
      {"service down", std::nullopt, "https://127.0.0.1:" + std::to_string(downPort) + "/cnpj",
       "não pôde ser alcançado (conexão recusada). Verifique"},
      {"untrusted certificate", std::nullopt, untrusted->BaseUrl() + "/cnpj",
       "não pôde ser alcançado (falha na conexão segura: o certificado do servidor não é confiável). Verifique"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply) service->SetDefaultReply(*c.reply);
    Folder folder(c.reply ? service->BaseUrl() + "/cnpj" : c.url);
    EXPECT_EQ(folder.run("11444777000161"), partfetch::kNotFound);
    ASSERT_EQ(folder.told.size(), 1u);
    EXPECT_TRUE(folder.told[0].contains(QString::fromStdString(c.told))) << folder.told[0].toStdString();
    EXPECT_FALSE(folder.ini().readBool("CNPJ", "Usado", true));
    EXPECT_EQ(folder.key("Razao"), "VELHA LTDA");
  }
  EXPECT_TRUE(untrusted->Requests().empty());  // nothing was sent over the unverified connection
}

// A number that is no CNPJ, or an address that is not https, never reaches the service.
TEST(Partfetch, RefusesBadNumbersAndPlainAddressesBeforeAsking) {
  auto service = HttpsStandIn();
  service->SetDefaultReply(Json(200, kFound));
  struct Case {
    QString cnpj;
    std::string url;
    const char* told;
  };
  const std::string https = service->BaseUrl() + "/cnpj";
  const std::vector<Case> cases = {
      {"11444777000162", https, "O CNPJ \"11444777000162\" não é válido"},  // wrong check digit
      {"1144477700016", https, "não é válido"},
      {"00000000000000", https, "não é válido"},
      {"11444777%2F000161", https, "não é válido"},
      {"11444777000161/../../x", https, "não é válido"},
      {"11444777000161", "http://127.0.0.1:" + std::to_string(service->Port()) + "/cnpj", "deve começar com https://"},
      // A huge argument is quoted only by its start.
      {QString(100000, QLatin1Char('9')), https, "O CNPJ \"9999999999999999999999999999999999999999\u2026\" não é válido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cnpj.toStdString() + " " + c.url);
    Folder folder(c.url);
    EXPECT_EQ(folder.run(c.cnpj), partfetch::kNotFound);
    ASSERT_EQ(folder.told.size(), 1u);
    EXPECT_TRUE(folder.told[0].contains(QString::fromUtf8(c.told))) << folder.told[0].left(200).toStdString();
    EXPECT_LT(folder.told[0].size(), 200);
    EXPECT_FALSE(folder.ini().readBool("CNPJ", "Usado", true));
  }
  EXPECT_TRUE(service->Requests().empty());
  // The usual separators are fine.
  Folder folder(https);
  EXPECT_EQ(folder.run("11.444.777/0001-61"), partfetch::kAnswered);
  EXPECT_EQ(folder.key("Razao"), "OFICINA BOA VISTA LTDA");
}

TEST(Partfetch, CompanyFromJsonReadsTheServiceFields) {
  // The street that already carries its type is not given it twice; nulls are empty.
  auto c = partfetch::CompanyFromJson(
      R"({"razao_social":" A  B LTDA ","descricao_tipo_de_logradouro":"RUA","logradouro":"RUA DAS FLORES",
          "numero":120,"complemento":null,"cep":"01001-000","uf":"sp"})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->razao, "A B LTDA");
  EXPECT_EQ(c->endereco, "RUA DAS FLORES");
  EXPECT_EQ(c->numero, "120");
  EXPECT_EQ(c->complemento, "");
  EXPECT_EQ(c->cep, "01001000");
  EXPECT_EQ(c->estado, "SP");
  EXPECT_FALSE(partfetch::CompanyFromJson("[1,2]"));
  EXPECT_FALSE(partfetch::CompanyFromJson(""));
}
