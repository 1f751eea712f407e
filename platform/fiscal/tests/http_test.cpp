#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "fiscal/certificate.h"
#include "fiscal/exception.h"
#include "fiscal/http.h"
#include "fiscal/ssl.h"
#include "fiscal/testkit/standin.h"
#include "fixture.h"

using namespace fiscal;
using fiscal::testkit::CannedReply;
using fiscal::testkit::StandIn;
using fiscaltest::Pki;

namespace {

StandIn::Options Https(bool requireClientCert, bool trustedServer = true) {
  StandIn::Options o;
  o.https = true;
  o.certFile = trustedServer ? Pki().serverCertFile : Pki().otherServerCertFile;
  o.keyFile = Pki().serverKeyFile;
  if (requireClientCert) o.clientCaFile = Pki().caFile;
  return o;
}

TEST(HttpClient, SoapOverHttpsWithClientCertificate) {
  StandIn server(Https(true));
  server.SetReply("/ws", CannedReply{200, "text/xml; charset=utf-8", "<ok>sim</ok>", {}});
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.CAFile = Pki().caFile;
  ssl.PrepararHttp();
  TFiscalHttpClient& http = ssl.HttpClient();
  http.URL = server.BaseUrl() + "/ws";
  http.MimeType = "text/xml;charset=UTF-8";
  http.AddHeader("SOAPAction", "\"urn:Enviar\"");
  http.Body = "<Envelope>ação</Envelope>";
  http.Execute();
  EXPECT_EQ(http.ResultCode, 200);
  EXPECT_EQ(http.ResponseBody, "<ok>sim</ok>");
  EXPECT_EQ(http.ResponseHeader("content-type"), "text/xml; charset=utf-8");
  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].path, "/ws");
  EXPECT_EQ(reqs[0].body, "<Envelope>ação</Envelope>");  // bytes as given
  EXPECT_EQ(reqs[0].Header("SOAPAction"), "\"urn:Enviar\"");
  EXPECT_EQ(reqs[0].Header("Content-Type"), "text/xml;charset=UTF-8");

  // The legacy file works as a client certificate too; Clear keeps the certificate.
  ssl.SetDadosPFX(Pki().clientLegacyPfx);
  ssl.PrepararHttp();
  http.Clear();
  http.Method = "GET";
  http.Execute();
  EXPECT_EQ(server.Requests().back().method, "GET");
}

// A server on a bare socket: it reads one request's head and writes `resposta` as it stands (nothing:
// it closes the connection without answering).
class ServidorCru {
 public:
  explicit ServidorCru(std::string resposta) {
    escuta_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    listen(escuta_, 1);
    socklen_t tamanho = sizeof endereco;
    getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    porta_ = ntohs(endereco.sin_port);
    servidor_ = std::thread([this, resposta = std::move(resposta)] {
      const int c = accept(escuta_, nullptr, nullptr);
      char buf[4096];
      while (recebido_.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        recebido_.append(buf, static_cast<size_t>(n));
      }
      if (!resposta.empty()) send(c, resposta.data(), resposta.size(), 0);
      close(c);
    });
  }
  ~ServidorCru() {
    if (servidor_.joinable()) servidor_.join();
    close(escuta_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/ws"; }
  // What the request sent (after the exchange).
  const std::string& Recebido() {
    if (servidor_.joinable()) servidor_.join();
    return recebido_;
  }

 private:
  int escuta_ = -1;
  int porta_ = 0;
  std::string recebido_;
  std::thread servidor_;
};

// A header set empty goes out empty, not dropped (a SOAP 1.1 call without action still sends
// "SOAPAction:"). The stand-in's server drops empty headers, so a bare socket reads the request.
TEST(HttpClient, AnEmptyHeaderIsSentEmpty) {
  ServidorCru servidor("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  TFiscalHttpClient http;
  http.URL = servidor.Url();
  http.MimeType = "text/xml";
  http.AddHeader("SOAPAction", "");
  http.Body = "<Envelope/>";
  http.Execute();
  EXPECT_EQ(http.ResultCode, 200);
  EXPECT_NE(servidor.Recebido().find("\r\nSOAPAction:\r\n"), std::string::npos) << servidor.Recebido();
}

// A transport failure reaches the user in Portuguese, naming the address without its query (which may
// carry a key); the library's own text stays in the detail for the error output.
TEST(HttpClient, ATransportFailureIsToldInTheUsersWords) {
  int fechada = 0;
  { StandIn gone(StandIn::Options{}); fechada = gone.Port(); }
  const struct {
    const char* caso;
    std::string resposta;  // of a bare server; empty with `url` set: no server there
    std::string url;
    const char* motivo;
  } casos[] = {
      {"closed without a reply", "", "", "o servidor encerrou a conexão sem responder"},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n", "", "protocolo não suportado: o endereço não é HTTP, ou o servidor respondeu fora do protocolo HTTP"},
      {"an HTTP status line without end", "HTTP/1.1 200\r\nContent-Length: 9\r\n\r\nabc", "", "a conexão caiu durante a comunicação"},
      {"nothing listening", "", "http://127.0.0.1:" + std::to_string(fechada) + "/ws", "conexão recusada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    std::optional<ServidorCru> servidor;
    if (c.url.empty()) servidor.emplace(c.resposta);
    TFiscalHttpClient http;
    const std::string base = c.url.empty() ? servidor->Url() : c.url;
    http.URL = base + "?chave=SEGREDO";
    http.TimeOutMs = 5000;
    try {
      http.Execute();
      ADD_FAILURE() << "no failure";
    } catch (const EFiscalDFeException& e) {
      EXPECT_EQ(std::string(e.what()), "Falha na comunicação com " + base + ": " + c.motivo);
    }
    EXPECT_EQ(http.LastErrorDesc, c.motivo);
    EXPECT_FALSE(http.LastErrorDetail.empty());
  }
}

// A component's requests share one connection (one TLS handshake) while they are made as the same
// certificate and trusted roots; a request made otherwise never rides a connection made before.
TEST(HttpClient, KeepsItsConnectionOnlyForTheSameCertificateAndRoots) {
  StandIn::Options o = Https(true);
  o.requestsPerConnection = 10;
  StandIn server(o);
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.CAFile = Pki().caFile;
  ssl.PrepararHttp();
  TFiscalHttpClient& http = ssl.HttpClient();
  http.URL = server.BaseUrl() + "/ws";
  for (int i = 0; i < 3; ++i) {
    http.Clear();
    http.Body = "x";
    http.Execute();
  }
  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].clientPort, reqs[0].clientPort);
  EXPECT_EQ(reqs[2].clientPort, reqs[0].clientPort);

  // Another certificate: a new connection presenting it.
  ssl.SetDadosPFX(Pki().clientLegacyPfx);
  ssl.PrepararHttp();
  http.Execute();
  reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_NE(reqs[3].clientPort, reqs[0].clientPort);

  // No certificate: the server that asks for one refuses the new connection.
  http.UseCertificate = false;
  EXPECT_THROW(http.Execute(), EFiscalDFeException);
  // Roots that do not hold the server's CA: the server is not trusted again.
  http.UseCertificate = true;
  http.CAFile = Pki().otherServerCertFile;
  EXPECT_THROW(http.Execute(), EFiscalDFeException);
  EXPECT_EQ(server.Requests().size(), 4u);
}

// The trusted roots are read once per CA file, and again when the file is replaced: a connection
// is then never made, nor kept, with the roots the file held before.
TEST(HttpClient, TrustedRootsFollowTheirFile) {
  StandIn::Options o = Https(true);
  o.requestsPerConnection = 10;
  StandIn server(o);
  const std::string dir = fiscal::testkit::MakeTempDir("http-roots");
  const std::string roots = dir + "/roots.pem";
  auto replace = [&](const std::string& from) {  // as a deployment replaces a file: a new one renamed over it
    fiscal::testkit::WriteFile(roots + ".new", fiscal::testkit::ReadFile(from));
    std::filesystem::rename(roots + ".new", roots);
  };
  replace(Pki().caFile);
  TDFeSSL ssl;
  ssl.SetDadosPFX(Pki().clientPfx);
  ssl.SetSenha(Pki().password);
  ssl.CAFile = roots;
  ssl.PrepararHttp();
  TFiscalHttpClient& http = ssl.HttpClient();
  http.URL = server.BaseUrl() + "/ws";
  http.Body = "x";
  http.Execute();
  http.Execute();
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].clientPort, server.Requests()[0].clientPort);

  // Roots that do not hold the server's CA: refused, the kept connection included.
  replace(Pki().otherCaFile);
  EXPECT_THROW(http.Execute(), EFiscalDFeException);
  TFiscalHttpClient another;  // another client with the same file sees the same roots
  another.URL = http.URL;
  another.CAFile = roots;
  another.ClientCertificate = ssl.Certificado();
  EXPECT_THROW(another.Execute(), EFiscalDFeException);
  EXPECT_EQ(server.Requests().size(), 2u);

  // The server's CA back: trusted again, on a new connection.
  replace(Pki().caFile);
  http.Execute();
  another.Execute();
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_NE(reqs[2].clientPort, reqs[0].clientPort);

  // A file that holds no certificate is an error that names it, not an unverified connection.
  replace(Pki().serverKeyFile);
  try {
    http.Execute();
    FAIL() << "roots without a certificate were accepted";
  } catch (const EFiscalDFeException& e) {
    EXPECT_NE(std::string(e.what()).find(roots), std::string::npos) << e.what();
  }
  std::filesystem::remove(roots);
  EXPECT_THROW(http.Execute(), EFiscalDFeException);
  EXPECT_EQ(server.Requests().size(), 4u);
  // Plain HTTP reads no roots at all.
  StandIn plain(StandIn::Options{});
  TFiscalHttpClient http2;
  http2.URL = plain.BaseUrl() + "/ws";
  http2.CAFile = roots;
  EXPECT_NO_THROW(http2.Execute());
  std::filesystem::remove_all(dir);
}

TEST(HttpClient, RefusedWithoutCertificateAndByUntrustedServer) {
  StandIn needsCert(Https(true));
  TFiscalHttpClient http;
  http.CAFile = Pki().caFile;
  http.URL = needsCert.BaseUrl() + "/ws";
  http.Body = "x";
  EXPECT_THROW(http.Execute(), EFiscalDFeException);
  EXPECT_NE(http.InternalErrorCode, 0);
  EXPECT_TRUE(needsCert.Requests().empty());

  StandIn untrusted(Https(false, false));
  http.URL = untrusted.BaseUrl() + "/ws";
  try {
    http.Execute();
    FAIL() << "an untrusted server was accepted";
  } catch (const EFiscalDFeException& e) {
    EXPECT_NE(std::string(e.what()).find(untrusted.BaseUrl()), std::string::npos);
  }
  EXPECT_TRUE(untrusted.Requests().empty());
  EXPECT_FALSE(http.LastErrorDesc.empty());

  // Without our CA file the test CA is not trusted either (system bundle only).
  StandIn plainTls(Https(false));
  TFiscalHttpClient noCa;
  noCa.URL = plainTls.BaseUrl() + "/";
  EXPECT_THROW(noCa.Execute(), EFiscalDFeException);
}

TEST(HttpClient, MethodsBodiesAndStatusCodes) {
  StandIn server(StandIn::Options{});
  server.SetReplies("/rest", {CannedReply{201, "application/json", "{\"a\":1}", {}},
                              CannedReply{500, "text/xml", "<Fault/>", {}}});
  TFiscalHttpClient http;
  http.URL = server.BaseUrl() + "/rest";
  http.Method = "put";
  http.MimeType = "application/json";
  std::string bytes("{\"x\":\"\xE7\"}\0z", 12);  // 8-bit text with a NUL goes through as it is
  http.Body = bytes;
  http.Execute();
  EXPECT_EQ(http.ResultCode, 201);
  http.Method = "POST";
  http.Execute();  // an HTTP error status is not a transport failure
  EXPECT_EQ(http.ResultCode, 500);
  EXPECT_EQ(http.ResponseBody, "<Fault/>");
  auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "PUT");
  EXPECT_EQ(reqs[0].body, bytes);

  // A closed port: transport failure with its code.
  int port = server.Port();
  TFiscalHttpClient closed;
  { StandIn gone(StandIn::Options{}); port = gone.Port(); }
  closed.URL = "http://127.0.0.1:" + std::to_string(port) + "/";
  closed.TimeOutMs = 2000;
  EXPECT_THROW(closed.Execute(), EFiscalDFeException);
  EXPECT_EQ(closed.ResultCode, 0);
  EXPECT_NE(closed.InternalErrorCode, 0);
}

TEST(HttpClient, ProxyAndTimeOut) {
  // The stand-in plays the proxy: the request reaches it in absolute form, with the proxy login.
  StandIn proxy(StandIn::Options{});
  proxy.SetDefaultReply(CannedReply{200, "text/plain", "via proxy", {}});
  TFiscalHttpClient http;
  http.URL = "http://127.0.0.1:9/ws";  // nothing listens there: only the proxy can answer
  http.Proxy = TFiscalProxy{"127.0.0.1", std::to_string(proxy.Port()), "usuario", "senha"};
  http.Body = "x";
  http.Execute();
  EXPECT_EQ(http.ResponseBody, "via proxy");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_NE(proxy.Requests()[0].path.find("127.0.0.1:9/ws"), std::string::npos) << proxy.Requests()[0].path;
  EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "Basic dXN1YXJpbzpzZW5oYQ==");

  StandIn slow(StandIn::Options{});
  CannedReply late{200, "text/plain", "tarde", {}};
  late.delayMs = 600;
  slow.SetDefaultReply(late);
  TFiscalHttpClient quick;
  quick.URL = slow.BaseUrl() + "/";
  quick.TimeOutMs = 100;
  EXPECT_THROW(quick.Execute(), EFiscalDFeException);
  EXPECT_EQ(quick.InternalErrorCode, 28);  // operation timed out
  EXPECT_EQ(quick.LastErrorDesc, "tempo esgotado");
}

// A reply longer than the maximum ends the exchange with a failure instead of filling the memory; one
// within it comes whole.
TEST(HttpClient, AReplyOverTheMaximumIsAFailure) {
  StandIn server(StandIn::Options{});
  server.SetDefaultReply(CannedReply{200, "text/xml", std::string(300000, 'x'), {}});
  TFiscalHttpClient http;
  http.URL = server.BaseUrl() + "/";
  http.Body = "x";
  http.MaxResponseBytes = 100000;
  try {
    http.Execute();
    ADD_FAILURE() << "a reply of 300,000 bytes was taken";
  } catch (const EFiscalDFeException& e) {
    EXPECT_NE(std::string(e.what()).find("resposta maior que o limite de 100000 bytes"), std::string::npos) << e.what();
  }
  EXPECT_LE(http.ResponseBody.size(), 100000u);
  http.MaxResponseBytes = 300000;
  http.Execute();
  EXPECT_EQ(http.ResponseBody.size(), 300000u);
}

}  // namespace
