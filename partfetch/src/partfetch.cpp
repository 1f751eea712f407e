#include "partfetch/partfetch.h"

#include "fiscal/exception.h"
#include "fiscal/http.h"
#include "pk/ascii.h"
#include "pk/documentos.h"
#include "pk/ini.h"
#include "pk/process.h"
#include "vx/switches.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace partfetch {

namespace {

using nlohmann::json;

constexpr const char* kSettings = "BUSCA_CNPJ";
const QString kManual = QStringLiteral(" Informe os dados da empresa manualmente.");

// The 14 digits of a typed or passed number: digits with the usual separators, nothing else.
QString cnpjDigits(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    else if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-') && !c.isSpace()) return {};
  }
  return digits;
}

// A member as one trimmed line of text: strings as they are, whole numbers in digits, else empty.
QString member(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return {};
  QString text;
  if (it->is_string()) text = QString::fromStdString(it->get<std::string>());
  else if (it->is_number_integer() || it->is_number_unsigned()) text = QString::fromStdString(it->dump());
  return text.simplified();  // a line break would not fit an INI value
}

// The service's own explanation in an error reply, when it gave one.
QString serviceMessage(const std::string& body) {
  const json j = json::parse(body, nullptr, false);
  if (!j.is_object()) return {};
  for (const char* name : {"message", "mensagem", "error"}) {
    const QString text = member(j, name);
    if (!text.isEmpty()) return text;
  }
  return {};
}

// Why the connection failed, in the user's words.
QString formatted(const QString& cnpj) {
  return QStringLiteral("%1.%2.%3/%4-%5")
      .arg(cnpj.mid(0, 2), cnpj.mid(2, 3), cnpj.mid(5, 3), cnpj.mid(8, 4), cnpj.mid(12, 2));
}

}  // namespace

std::optional<Company> CompanyFromJson(std::string_view body) {
  const json j = json::parse(body, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  Company c;
  c.razao = member(j, "razao_social");
  if (c.razao.isEmpty()) return std::nullopt;
  c.cnpj = QString::fromStdString(std::string(pk::digitsOnly(member(j, "cnpj").toStdString())));
  c.fantasia = member(j, "nome_fantasia");
  // The street comes without its type ("PAULISTA" with "AVENIDA"); some records repeat the type.
  const QString type = member(j, "descricao_tipo_de_logradouro");
  const QString street = member(j, "logradouro");
  c.endereco = type.isEmpty() || street.startsWith(type + QLatin1Char(' '), Qt::CaseInsensitive) || street.isEmpty()
                   ? street
                   : type + QLatin1Char(' ') + street;
  c.numero = member(j, "numero");
  c.complemento = member(j, "complemento");
  c.cep = QString::fromStdString(pk::digitsOnly(member(j, "cep").toStdString()));
  if (!c.cep.isEmpty() && c.cep.size() < 8) c.cep = c.cep.rightJustified(8, QLatin1Char('0'));  // given as a number
  c.bairro = member(j, "bairro");
  c.cidade = member(j, "municipio");
  c.estado = member(j, "uf").toUpper();
  return c;
}

int Run(const QStringList& args, const QString& folder, const std::function<QString()>& askCnpj,
        const std::function<void(const QString&)>& tell) {
  if (args.value(0) != QLatin1String(vx::switches::kPartfetch)) return kNoSwitch;
  auto say = [&](const QString& text) {
    if (tell) tell(text);
  };
  QString typed = args.value(1);
  // While the user types the number the caller waits on this lock.
  std::optional<pk::os::SingleInstance> lock;
  if (args.size() < 2) {
    lock.emplace("DRAV_PFETCH");
    typed = askCnpj ? askCnpj() : QString();
    if (typed.trimmed().isEmpty()) return kAnswered;
  }
  const QString cnpj = cnpjDigits(typed);
  if (cnpj.size() != 14 || !pk::validCnpj(cnpj.toStdString()) || pk::allSame(cnpj.toStdString())) {
    // The argument is outside input of any length: the message quotes only its start.
    QString shown = typed.trimmed();
    if (shown.size() > 40) shown = shown.left(40) + QChar(0x2026);
    say(QStringLiteral("O CNPJ \"%1\" não é válido: verifique os dígitos informados.").arg(shown));
    return kNotFound;
  }

  const std::string path = pk::findFileNoCase(folder.toStdString(), "Config.ini");
  pk::IniFile ini(path);
  QString base = QString::fromStdString(ini.readString(kSettings, "URL")).trimmed();
  if (base.isEmpty()) base = QString::fromLatin1(kDefaultServiceUrl);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // Company data travels only over a verified TLS connection.
  if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    say(QStringLiteral("O endereço do serviço de consulta de CNPJ (\"%1\", em Config.ini, seção [%2], chave URL) "
                       "deve começar com https://.")
            .arg(base, QLatin1String(kSettings)) +
        kManual);
    return kNotFound;
  }

  fiscal::TFiscalHttpClient http;
  http.Method = "GET";
  // Only digits go into the address, so nothing in it needs encoding.
  http.URL = (base + QLatin1Char('/') + cnpj).toStdString();
  http.CAFile = ini.readString(kSettings, "CAFile");
  http.TimeOutMs = int(std::clamp<long long>(ini.readInteger(kSettings, "TimeOut", 20), 1, 300)) * 1000;
  http.AddHeader("Accept", "application/json");
  http.AddHeader("User-Agent", "PelrukOS-partfetch/1.0");
  try {
    http.Execute();
  } catch (const fiscal::EFiscalDFeException&) {
    // The transport library's own (English) text goes to the error output for support only.
    std::fprintf(stderr, "partfetch: %s\n", http.LastErrorDetail.c_str());
    say(QStringLiteral("Não foi possível consultar o CNPJ %1: o serviço de consulta (%2) não pôde ser alcançado "
                       "(%3). Verifique a conexão com a internet e tente novamente.")
            .arg(formatted(cnpj), base, QString::fromStdString(http.LastErrorDesc)) +
        kManual);
    return kNotFound;
  }

  const int status = http.ResultCode;
  if (status == 404 || status == 400) {
    const QString why = serviceMessage(http.ResponseBody);
    say(QStringLiteral("O CNPJ %1 não foi encontrado no serviço de consulta%2.")
            .arg(formatted(cnpj), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)) +
        kManual);
    return kNotFound;
  }
  if (status == 429) {
    say(QStringLiteral("O serviço de consulta de CNPJ recusou a consulta por excesso de pedidos. "
                       "Aguarde alguns minutos e tente novamente.") +
        kManual);
    return kNotFound;
  }
  if (status < 200 || status > 299) {
    const QString why = serviceMessage(http.ResponseBody);
    say(QStringLiteral("O serviço de consulta de CNPJ respondeu com erro (HTTP %1%2) ao consultar o CNPJ %3.")
            .arg(QString::number(status), why.isEmpty() ? QString() : QStringLiteral(": ") + why, formatted(cnpj)) +
        kManual);
    return kNotFound;
  }

  const std::optional<Company> company = CompanyFromJson(http.ResponseBody);
  // An answer about another number is no answer about this one.
  if (!company || (!company->cnpj.isEmpty() && company->cnpj != cnpj)) {
    say(QStringLiteral("A resposta do serviço de consulta de CNPJ para o CNPJ %1 não pôde ser lida.").arg(formatted(cnpj)) +
        kManual);
    return kNotFound;
  }

  try {
    pk::IniFile out(path);  // read again: keep whatever else changed in the file meanwhile
    auto put = [&](const char* key, const QString& value) { out.writeString("CNPJ", key, value.toStdString()); };
    put("CNPJ", cnpj);
    put("Razao", company->razao);
    put("Fantasia", company->fantasia);
    put("Endereco", company->endereco);
    put("Numero", company->numero);
    put("Complemento", company->complemento);
    put("CEP", company->cep);
    put("Bairro", company->bairro);
    put("Cidade", company->cidade);
    put("Estado", company->estado);
    out.writeBool("CNPJ", "Usado", true);
    out.save(0600);
  } catch (const std::exception& e) {
    say(QStringLiteral("Não foi possível gravar os dados do CNPJ: %1").arg(QString::fromUtf8(e.what())));
    return kNotSaved;
  }
  return kAnswered;
}

}  // namespace partfetch
