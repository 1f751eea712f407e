#pragma once
// A throw-away PKI made with OpenSSL when tests run: a CA, a server certificate for 127.0.0.1 and
// "localhost", client certificates as PKCS#12 in the modern form (AES-256/PBKDF2) and the legacy form
// (RC2-40/3DES, as older tools wrote them), and an expired client certificate. Files are written to
// a folder of the caller; bytes are also kept in memory.
#include <string>

namespace fiscal::testkit {

struct TestPki {
  std::string dir;
  std::string caCertPem, caFile;          // CA certificate (PEM text and file)
  std::string serverCertFile, serverKeyFile;
  std::string otherCaFile;                // a second, unrelated CA (for "untrusted server" cases)
  std::string otherServerCertFile, otherServerKeyFile;  // server certificate from the other CA
  std::string password = "1234";
  std::string clientPfx, clientPfxFile;              // modern PKCS#12 bytes / file
  std::string clientLegacyPfx, clientLegacyPfxFile;  // legacy PKCS#12 bytes / file
  std::string expiredPfx, expiredPfxFile;            // expired client certificate
  std::string clientCnpj = "11222333000181";         // in the client certificate's CN "NAME:CNPJ"

  // Makes (or reuses, when already made in `dir` by this process) the whole set. Throws on failure.
  static const TestPki& Get(const std::string& dir);
};

}  // namespace fiscal::testkit
