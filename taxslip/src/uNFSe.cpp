#include "uNFSe.h"

#include "FrmCertificado.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

#include "Impressao.h"
#include "PreencherNota.h"
#include "Rotinas.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/nacional/gravar_xml.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"
#include "nfse/webservice.h"
#include "pk/ascii.h"
#include "pk/process.h"

namespace taxslip::uNFSe {

using namespace nfse;

namespace {
std::string S(const QString& t) { return t.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

fiscal::TDateTime DataHora(const QVariant& v) {
  const QDateTime dt = v.toDateTime();
  if (v.isNull() || !dt.isValid()) return 0;
  return fiscal::EncodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                dt.time().minute(), dt.time().second());
}

// The first of the files that exists in the folder, else empty.
QString PrimeiroArquivo(const QString& pasta, std::initializer_list<const char*> nomes) {
  for (const char* n : nomes) {
    const QString f = QDir(pasta).filePath(QLatin1String(n));
    if (QFileInfo::exists(f)) return f;
  }
  return {};
}
}  // namespace

bool PadraoNacional(const TDadosNota& d) { return d.Provedor.Aparado("NM_PRO") == QLatin1String("PadraoNacional"); }

TNFSe::TNFSe(TNFSeOperation operation, TDadosNota dados, IJanelaNFSe* janela)
    : FOperation(operation), FDados(std::move(dados)), FJanela(janela) {}

TNFSe::~TNFSe() = default;

TNFSe* TNFSe::Create(TNFSeOperation operation, TDadosNota dados, IJanelaNFSe* janela) {
  auto* t = new TNFSe(operation, std::move(dados), janela);
  connect(t, &QThread::finished, t, &QObject::deleteLater);
  t->start();
  return t;
}

void TNFSe::Sincronizar(const std::function<void()>& f) {
  QObject* alvo = FJanela->ObjetoJanela();
  if (QThread::currentThread() == alvo->thread()) {
    f();
    return;
  }
  std::exception_ptr erro;
  QMetaObject::invokeMethod(
      alvo,
      [&] {
        try {
          f();
        } catch (...) {
          erro = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (erro) std::rethrow_exception(erro);
}

void TNFSe::AddCritica(const QString& local, const QString& campo, const QString& mensagem, TTipoMensagem tipo,
                       bool stop) {
  Sincronizar([&] { FJanela->AddCritica(local, campo, mensagem, tipo, stop); });
}

TResultadoRetorno TNFSe::Retorno(TMetodo metodo, TtpEvento evento) {
  TResultadoRetorno r;
  Sincronizar([&] { r = FJanela->ProcessarRetorno(metodo, evento, *NFSeComp, FDados, FDirXml); });
  return r;
}

void TNFSe::run() {
  NFSeComp = std::make_unique<TFiscalNFSe>();
  std::unique_ptr<TFiscalNFSeDANFSeClass> danfse;
  NFSeComp->OnTransmitError = [this](int http, int interno, const std::string& url, const std::string& envio,
                                     const std::string& soap, bool& tentar, bool& tratado) {
    TransmitError(http, interno, url, envio, soap);
    tentar = false;
    tratado = false;
  };
  // The note is marked before its emission leaves: a reply lost with the program is asked for later.
  NFSeComp->OnAntesDeTransmitir = [this](const std::string&) {
    if (!FMarcarAoEnviar) return;
    FMarcarAoEnviar = false;
    Sincronizar([&] { FJanela->MarcarEnvio(); });
  };
  try {
    FNacional = PadraoNacional(FDados);
    const QString pasta = FJanela->PastaPrograma();
    TConfigDANFSe cd;
    cd.LogoPrefeitura = PrimeiroArquivo(pasta, {"logo_prefeitura.bmp", "logo_prefeitura.png", "logo_prefeitura.jpg",
                                                "logo_prefeitura.jpeg"});
    cd.LogoPrestador = PrimeiroArquivo(pasta, {"logo.bmp", "logo.png", "logo.jpg", "logo.jpeg"});
    cd.PathPDF = FixDir(pasta) + QStringLiteral("DANFSe/");
    QDir().mkpath(cd.PathPDF);
    cd.Prefeitura = FDados.Param.Aparado("NM_NFS_PRF");
    cd.ArquivoModelo = FixDir(pasta) + QStringLiteral("Reports/DANFSEPadrao.fr3");
    danfse = CriarDANFSe(cd);
    if (danfse) NFSeComp->SetDANFSE(danfse.get());
    ConfigurarNFSe();
    // The note as the operation's queries know it; the RPS itself is made right before it leaves.
    PreencherNota(*NFSeComp, FDados);
    switch (FOperation) {
      case noEmitir: Emitir(); break;
      case noCancelar: Cancelar(); break;
      case noSubstituir: Substituir(); break;
      case noImprimir: Imprimir(); break;
    }
  } catch (const std::exception& e) {
    const QString msg = QString::fromUtf8(e.what());
    try {
      FJanela->AddErrorLog(msg);
    } catch (const std::exception&) {
      // the message still reaches the user below
    }
    try {
      AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Erro"), msg, tmErro, true);  // one spelling in the list
    } catch (const std::exception&) {
    }
  }
  NFSeComp->SetDANFSE(nullptr);
  danfse.reset();
  NFSeComp.reset();
}

namespace {
// A certificate message followed by where the user chooses the certificate.
std::string ComOnde(const char* mensagem) {
  return std::string(mensagem) + " " + OndeEscolherCertificado().toStdString();
}
}  // namespace

void TNFSe::ValidarCertificado() {
  const TRegistro& c = FDados.Certificado;
  if (c.Vazio()) throw std::runtime_error(ComOnde("Nenhum certificado digital válido foi encontrado."));
  const QDateTime fim = c.Valor("DH_FIN").toDateTime();
  const QDateTime agora = QDateTime::currentDateTime();
  const bool temArquivo = !c.Valor("BB_ARQ_CRT_PFX").toByteArray().isEmpty();
  // No certificate chosen at all (a new installation): say so, instead of calling the missing
  // certificate expired because it has no validity date.
  if (c.Aparado("NR_SER").isEmpty() && !temArquivo) throw std::runtime_error(ComOnde("Certificado Digital não selecionado."));
  if (!fim.isValid() || fim < agora) throw std::runtime_error(ComOnde("O certificado digital selecionado está expirado."));
  if (temArquivo && c.Aparado("NM_SNH_ARQ_CRT_PFX").isEmpty())
    throw std::runtime_error(ComOnde("Senha do Certificado Digital Importado não informada."));
  if (fim < agora.addDays(10)) {
    const long long dias = static_cast<long long>(std::trunc(agora.msecsTo(fim) / 86400000.0));
    AddCritica(QStringLiteral("Certificado Digital"), QStringLiteral("Validade"),
               QStringLiteral("Faltam %1 dias para o certificado digital expirar.").arg(dias), tmAviso);
  }
}

void TNFSe::ConfigurarNFSe() {
  AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Configuração"), QStringLiteral("Configurando NFS-e..."), tmSucesso);
  const QString pasta = FJanela->PastaPrograma();
  auto& cfg = NFSeComp->Configuracoes();
  const TRegistro& par = FDados.Param;
  const TRegistro& prov = FDados.Provedor;
  const TRegistro& emi = FDados.Emitente;
  const TRegistro& cert = FDados.Certificado;

  // The replacement of the built-in municipality text, when the installation has one.
  cfg.Arquivos().IniServicos = S(FixDir(pasta) + QStringLiteral("FiscalNFSeServicos.ini"));
  NFSeComp->LerCidades();

  auto& certs = cfg.Certificados();
  certs.SetArquivoPFX({});
  certs.SetDadosPFX({});
  certs.SetSenha({});
  certs.SetNumeroSerie({});
  if (prov.Ligado("TF_USA_CRT")) {
    ValidarCertificado();
    const QByteArray pfx = cert.Valor("BB_ARQ_CRT_PFX").toByteArray();
    if (!pfx.isEmpty()) {
      AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Configuração"),
                 QStringLiteral("Lendo certificado digital do banco de dados..."), tmSucesso);
      certs.SetDadosPFX(std::string(pfx.constData(), static_cast<std::size_t>(pfx.size())));
      certs.SetSenha(S(cert.Texto("NM_SNH_ARQ_CRT_PFX")));
    } else {
      AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Configuração"), QStringLiteral("Lendo certificado digital..."),
                 tmSucesso);
      certs.SetNumeroSerie(S(cert.Texto("NR_SER")));
      certs.SetSenha(S(cert.Texto("TX_SNH")));
    }
  }
  // Security back ends: the row's choices name Windows libraries (CAPICOM, WinCrypt, WinINet,
  // WinHTTP, MSXML) or OpenSSL; here every choice is served by OpenSSL and xmlsec. Every protocol
  // choice (TP_SSL: all, SSL 2/3, TLS 1.0/1.1/1.2, SSH) connects with TLS 1.2 or later: the HTTP
  // layer offers nothing older and always verifies the server.
  cfg.Geral().SetSSLCryptLib(fiscal::cryOpenSSL);
  cfg.Geral().SetSSLHttpLib(fiscal::httpOpenSSL);
  cfg.Geral().SetSSLXmlSignLib(fiscal::xsXmlSec);

  // Files.
  auto& arq = cfg.Arquivos();
  arq.NomeLongoNFSe = true;
  arq.Salvar = true;
  arq.AdicionarLiteral = true;
  arq.EmissaoPathNFSe = false;
  arq.SepararPorAno = true;
  arq.SepararPorMes = true;
  arq.PathSchemas = S(FixDir(pasta) + QStringLiteral("Schemas/NFSe/") + prov.Aparado("NM_PRO") + QLatin1Char('/'));
  FDirXml = DiretorioXml(par.Texto("TX_DIR_XML"), pasta);
  arq.PathNFSe = arq.PathCan = arq.PathRPS = arq.DownloadPathDownload = S(FDirXml);
  arq.PathGer.clear();
  // The component saves every document it sends and receives: beside the note's XML.
  arq.PathSalvar = S(FDirXml);
  QDir().mkpath(FDirXml);

  // Web services.
  auto& ws = cfg.WebServices();
  ws.Ambiente = par.Texto("TP_AMB") == QLatin1String("H") ? fiscal::taHomologacao : fiscal::taProducao;
  ws.Visualizar = false;
  ws.Salvar = false;
  ws.UF = S(emi.Aparado("NM_EST"));
  ws.AjustaAguardaConsultaRet = true;
  ws.CAFile = S(FJanela->ArquivoCA());
  ws.TimeOut = FJanela->EsperaResposta();
  ws.ProxyHost = S(par.Aparado("NM_PRX_HST"));
  ws.ProxyPort = par.Valor("NR_PRX_PRT").isNull() ? std::string() : std::to_string(par.Inteiro("NR_PRX_PRT"));
  ws.ProxyUser = S(par.Aparado("NM_PRX_USU"));
  ws.ProxyPass = S(par.Aparado("NM_PRX_SNH"));

  // General.
  auto& g = cfg.Geral();
  g.Salvar = true;
  g.ExibirErroSchema = false;
  g.RetirarAcentos = true;
  g.RetirarEspacos = false;
  g.IdentarXML = true;
  g.FormaEmissao = fiscal::teNormal;
  g.ConsultaLoteAposEnvio = true;
  g.ConsultaAposCancelar = true;
  g.MontarPathSchema = false;
  g.CNPJPrefeitura = S(par.Aparado("NR_CPF_PRF"));

  // The provider company and its web-service credentials.
  auto& e = g.Emitente;
  e.CNPJ = S(emi.Aparado("NR_CPF"));
  e.InscMun = S(emi.Aparado("NR_INS_MUN"));
  e.RazSocial = S(emi.Aparado("NM_RAZ"));
  e.WSUser = S(par.Aparado("NM_NFS_WEB_USU"));
  e.WSSenha = S(par.Aparado("NM_NFS_WEB_SNH"));
  e.WSFraseSecr = S(par.Aparado("TX_NFS_FRS_SEC"));
  e.WSChaveAcesso = S(par.Aparado("TX_NFS_CHV_ACE"));
  e.WSChaveAutoriz = S(par.Aparado("TX_NFS_CHV_AUT"));
  auto& de = e.DadosEmitente;
  de.NomeFantasia = S(emi.Aparado("NM_FNT"));
  de.InscricaoEstadual = S(emi.Aparado("NR_INS_EST"));
  de.Endereco = S(emi.Aparado("NM_RUA"));
  de.Numero = std::to_string(emi.Inteiro("NR_IMO"));
  de.CEP = S(emi.Aparado("NR_CEP"));
  de.Bairro = S(emi.Aparado("NM_BAI"));
  de.Complemento = S(emi.Aparado("NM_CPL"));
  de.Municipio = S(emi.Aparado("NM_CID"));
  de.UF = S(emi.Aparado("NM_EST"));
  de.CodigoMunicipio = std::to_string(emi.Inteiro("CD_CID"));
  de.Telefone = S(emi.Aparado("NR_TEL"));
  de.Email = S(emi.Aparado("NM_EML"));

  // Layout and provider, then the municipality, which selects the platform's adapter.
  const QString nomeProvedor = prov.Aparado("NM_PRO");
  g.LayoutNFSe = PadraoNacional(FDados) ? lnfsPadraoNacionalv1 : lnfsProvedor;
  g.Provedor = ProvedorPorNome(S(nomeProvedor));
  g.SetCodigoMunicipio(emi.Inteiro("CD_CID"));

  if (par.Texto("TP_AMB") == QLatin1String("H"))
    AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Webservice"),
               QStringLiteral("Utilizando ambiente de homologação. As operações não tem valor jurídico."), tmAviso);
}

void TNFSe::TransmitError(int http, int interno, const std::string& url, const std::string& envio,
                          const std::string& soapAction) {
  // The log never holds a credential: the web-service secrets, the proxy and certificate passwords.
  std::vector<std::string> segredos = NFSeComp->Segredos();
  segredos.push_back(NFSeComp->Configuracoes().WebServices().ProxyPass);
  segredos.push_back(S(FDados.Certificado.Texto("TX_SNH")));
  segredos.push_back(S(FDados.Certificado.Texto("NM_SNH_ARQ_CRT_PFX")));
  const QString linha = QStringLiteral("FiscalNFSeTransmitError. HttpError : %1; InternalError : %2; URL: %3; "
                                       "DadosEnviados : %4; SoapAction : %5")
                            .arg(http)
                            .arg(interno)
                            .arg(Q(MascararSegredos(url, segredos)), Q(MascararSegredos(envio, segredos)),
                                 Q(soapAction));
  try {
    FJanela->AddErrorLog(linha);
  } catch (const std::exception&) {
    // a log that cannot be written does not stop the component's own failure handling
  }
}

void TNFSe::BuscarNFSe(const TResultadoRetorno& r) {
  if (!r.buscarNFSe || r.numeroNFSe.isEmpty() || QFileInfo::exists(r.arquivoNFSe)) return;
  // The document is kept beside the XML; a failed query only leaves printing to the link.
  try {
    NFSeComp->ConsultarNFSePorNumero(S(r.numeroNFSe), 1);
  } catch (const std::exception& e) {
    FJanela->AddErrorLog(QString::fromUtf8(e.what()));
  }
}

void TNFSe::SoORpsDaNota() {
  AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Webservice"), QStringLiteral("Gerando RPS..."), tmSucesso);
  // Whatever a query or an earlier reply put into the list (another RPS's NFS-e, the note's own as
  // the platform wrote it) is none of the RPS to send: the list is the note's RPS again, made anew.
  PreencherNota(*NFSeComp, FDados);
  if (FOperation == noEmitir)
    AddCritica(QStringLiteral("NFS-e"), QStringLiteral("Geração XML"),
               QStringLiteral("RPS %1 gerada com sucesso").arg(FDados.Nota.Inteiro("NR_RPS"), 6, 10, QLatin1Char('0')),
               tmSucesso);
}

void TNFSe::Emitir() {
  NFSeComp->SetDANFSE(nullptr);  // the emission prints nothing
  const TRegistro& n = FDados.Nota;
  const std::string lote = std::to_string(n.Valor("NR_LOT").toLongLong());
  // (A batch whose NFS-e came beside the platform's errors is asked for by the RPS, not by its protocol.)
  const bool aguardando = n.Texto("TP_SIT_NOT") == QLatin1String("A") && !n.Aparado("NR_PRT_NOT").isEmpty() &&
                          n.Valor("NR_NOT").toLongLong() == 0 && NFSeEmDuvida(n.Texto("TX_LST_ERR_AVS")).isEmpty();
  TResultadoRetorno r;
  if (aguardando && !FNacional) {
    // The batch was received earlier: ask for its result instead of sending it again.
    NFSeComp->ConsultarResultadoLote(S(n.Aparado("NR_PRT_NOT")), lote);
    r = Retorno(tmConsultarLote);
  } else {
    if (!n.Valor("DH_ENV_NOT").isNull() && JaEnviada()) return;
    SoORpsDaNota();
    // A platform that numbers the notes it takes gives the note's number first (the RPS number is
    // none of its numbers); without it nothing leaves, and the note is not marked as sent.
    if (NFSeComp->NumerarPelaPlataforma()) {
      FMarcarAoEnviar = true;
      NFSeComp->Emitir(lote, FNacional ? meUnitario : meAutomatico, true);
      FMarcarAoEnviar = false;
    }
    r = Retorno(tmRecepcionar);
  }
  Sincronizar([&] { FJanela->DesmarcarEnvio(r.recusada); });
  if (r.perguntarRecusa) PerguntarRecusa();
  BuscarNFSe(r);
}

void TNFSe::PerguntarRecusa() {
  const TRegistro& n = FDados.Nota;
  const QString rps = QString::number(n.Inteiro("NR_RPS"));
  const QString local = QStringLiteral("NFS-e"), campo = QStringLiteral("Retorno Webservice");
  // "Não" keeps the note waiting on its batch: the platform may still number the RPS.
  bool recusar = false;
  Sincronizar([&] {
    recusar = FJanela->ConfirmarReenvio(
        QStringLiteral("A consulta do lote não informou a NFS-e do RPS %1 e respondeu com os erros mostrados, que podem ser "
                       "a recusa do RPS pelo provedor ou só um lote ainda não processado. Verifique no portal da "
                       "prefeitura.\n\nSe o provedor recusou o RPS, a nota pode ser marcada como rejeitada, para ser "
                       "corrigida e enviada de novo. Marcar a nota como rejeitada?")
            .arg(rps));
  });
  if (!recusar) {
    AddCritica(local, campo,
               QStringLiteral("A nota continua aguardando o resultado do lote. Clique em \"Emitir\" novamente mais tarde "
                              "para consultá-lo; o RPS não será enviado de novo."),
               tmAviso, true);
    return;
  }
  Sincronizar([&] { FJanela->RecusarNota(); });
  AddCritica(local, campo,
             QStringLiteral("Nota marcada como rejeitada. Corrija o que o provedor apontou e clique em \"Emitir\" para "
                            "enviar o RPS %1 de novo (antes, o programa consulta o provedor pelo RPS, ou pergunta, para "
                            "que a nota não seja emitida duas vezes).")
                 .arg(rps),
             tmAviso, true);
}

bool TNFSe::JaEnviada() {
  const TRegistro& n = FDados.Nota;
  const QString rps = QString::number(n.Inteiro("NR_RPS"));
  const QString local = QStringLiteral("NFS-e"), campo = QStringLiteral("Webservice");
  // A platform that took the RPS without numbering it said so on the note.
  const bool recebido = n.Texto("TX_LST_ERR_AVS").contains(QString::fromUtf8(kRecebidoSemNumero));
  // A platform that gave the RPS an NFS-e beside its errors, too.
  const QString duvida = NFSeEmDuvida(n.Texto("TX_LST_ERR_AVS"));
  const QString protocolo = n.Aparado("NR_PRT_NOT");
  // The list is emptied when the RPS leaves: a list now is what the send's reply (or its failure) left.
  const bool semRetorno = n.Aparado("TX_LST_ERR_AVS").isEmpty();
  // A batch the platform received, which the user marked refused (its protocol kept with the note).
  const bool recusadaPeloUsuario = !semRetorno && n.Texto("TP_SIT_NOT") == QLatin1String("R") && !protocolo.isEmpty();
  // What the program knows of the RPS sent, as the question says it.
  const QString sabido =
      recebido ? (protocolo.isEmpty() ? QStringLiteral("O RPS %1 foi recebido pelo provedor, que ainda não informou o "
                                                       "número da NFS-e")
                                            .arg(rps)
                                      : QStringLiteral("O RPS %1 foi recebido pelo provedor (protocolo %2), que ainda não "
                                                       "informou o número da NFS-e")
                                            .arg(rps, protocolo))
      : !duvida.isEmpty() ? QStringLiteral("O provedor informou a NFS-e %1 para o RPS %2, mas junto com erros (veja a aba "
                                           "Status Nota)")
                                .arg(duvida, rps)
      : semRetorno ? QStringLiteral("O RPS %1 já foi enviado antes, mas o retorno do provedor não foi gravado (o programa "
                                    "foi encerrado ou a comunicação foi interrompida antes da resposta)")
                         .arg(rps)
      : recusadaPeloUsuario ? QStringLiteral("O RPS %1 foi recebido pelo provedor (protocolo %2) e a nota foi marcada como "
                                             "rejeitada pelo usuário")
                                  .arg(rps, protocolo)
                   : QStringLiteral("O RPS %1 já foi enviado antes, mas o retorno gravado não confirma que o provedor o "
                                    "recebeu (veja a aba Status Nota)")
                         .arg(rps);
  // Where the platform cannot be asked, or its answer does not settle it, the user, who can look on
  // the city hall's site, decides; "Não" is the default, since the platform may hold the RPS.
  auto perguntar = [&](QString porque) {
    // (The reason is a clause of the sentence: a platform's text ending in a period ends it once.)
    porque = porque.trimmed();
    while (porque.endsWith(QLatin1Char('.'))) porque.chop(1);
    bool enviar = false;
    Sincronizar([&] {
      enviar = FJanela->ConfirmarReenvio(QStringLiteral("%1, e %2. Verifique no portal da prefeitura se a NFS-e já foi "
                                                        "emitida.\n\nEnviar o RPS %3 novamente?")
                                             .arg(sabido, porque, rps));
    });
    if (!enviar) {
      AddCritica(local, campo,
                 QStringLiteral("RPS %1 não enviado novamente. Verifique no portal da prefeitura se a NFS-e já foi "
                                "emitida.")
                     .arg(rps),
                 tmAviso, true);
      return true;
    }
    AddCritica(local, campo, QStringLiteral("Enviando o RPS %1 novamente, como confirmado.").arg(rps), tmAviso);
    return false;
  };
  const TConfigGeral* g = NFSeComp->ConfigGeralProvider();
  if (!g || !g->ServicosDisponibilizados.ConsultarRps || NFSeComp->NotasFiscais().Count() == 0)
    return perguntar(QStringLiteral("o provedor não permite consultar a nota pelo RPS"));
  AddCritica(local, campo,
             recebido ? QStringLiteral("O RPS %1 foi recebido pelo provedor sem o número da NFS-e. Consultando o provedor "
                                       "pelo RPS...")
                            .arg(rps)
             : !duvida.isEmpty() ? QStringLiteral("O provedor informou a NFS-e %1 para o RPS %2 junto com erros. Consultando "
                                                  "o provedor pelo RPS...")
                                       .arg(duvida, rps)
             : semRetorno ? QStringLiteral("O RPS %1 já foi enviado antes, sem que o retorno do provedor "
                                           "fosse gravado. Consultando o provedor antes de enviá-lo de novo...")
                                .arg(rps)
             : recusadaPeloUsuario ? QStringLiteral("O RPS %1 foi recebido pelo provedor (protocolo %2) e marcado como "
                                                    "rejeitado. Consultando o provedor antes de enviá-lo de novo...")
                                         .arg(rps, protocolo)
                                   : QStringLiteral("O RPS %1 já foi enviado antes, sem que o retorno confirmasse o "
                                                    "recebimento. Consultando o provedor antes de enviá-lo de novo...")
                                         .arg(rps),
             tmAviso);
  const nfse::TNFSe& rpsNota = NFSeComp->NotasFiscais()[0].NFSe();
  // The note's RPS, as the framework matches a reply's NFS-e to it.
  const nfse::TIdentificacaoRps rpsDaNota = RpsDaNota(FDados);
  auto& C = NFSeComp->WebService().ConsultaNFSeporRps;
  // What the platform answers: the NFS-e issued for the RPS, and the exchange that brought it.
  std::string numero, chave, codigo, link;
  const TNFSeWebserviceResponse* trouxe = &C;
  try {
    if (FNacional) {
      // The national service knows a DPS by its id and names the key of the NFS-e issued for it; the
      // NFS-e itself comes by that key.
      NFSeComp->ConsultarDPSPorChave("DPS" + TNFSeW_PadraoNacional::GerarIdDPS(rpsNota.Prestador.Endereco.CodigoMunicipio,
                                                                              rpsNota.Prestador.IdentificacaoPrestador.CpfCnpj,
                                                                              rpsNota.IdentificacaoRps.Serie,
                                                                              rpsNota.IdentificacaoRps.Numero));
      if (!C.idNota.empty()) {
        NFSeComp->ConsultarNFSePorChave(C.idNota);
        trouxe = &NFSeComp->WebService().ConsultaNFSe;
        if (const TNotaFiscal* nota = NFSeComp->NotasFiscais().NFSeDoRps(rpsDaNota)) {
          numero = pk::trimBlanks(nota->NFSe().Numero);
          chave = C.idNota;
        }
      }
    } else {
      NFSeComp->ConsultarNFSePorRps(rpsNota.IdentificacaoRps.Numero, rpsNota.IdentificacaoRps.Serie,
                                    NFSeComp->Provider()->TipoRPSToStr(rpsNota.IdentificacaoRps.Tipo));
      // The framework's rule says which NFS-e the reply gave to the note's RPS.
      if (const TNotaFiscal* nota = NFSeComp->NotasFiscais().NFSeDoRps(rpsDaNota)) {
        numero = pk::trimBlanks(nota->NFSe().Numero);
        codigo = nota->NFSe().CodigoVerificacao;
        link = nota->NFSe().Link;
      }
    }
  } catch (const std::exception& e) {
    // The adapter refuses the query before anything leaves (a platform that offers none): as if the
    // platform could not be asked.
    return perguntar(QStringLiteral("a consulta pelo RPS não pôde ser feita (%1)").arg(QString::fromUtf8(e.what()).trimmed()));
  }
  QStringList erros;
  for (const auto& e : C.Erros) erros << Q(e.Descricao).trimmed();
  if (!numero.empty()) {
    // Issued before: recorded as the emission's reply would have been, and nothing is sent.
    auto& E = NFSeComp->WebService().Emite;
    E.Clear();
    E.Sucesso = true;
    E.NumeroNota = numero;
    E.CodigoVerificacao = codigo.empty() && MesmoNumero(C.NumeroNota, numero) ? C.CodigoVerificacao : codigo;
    E.Link = FNacional ? chave : !link.empty() || !MesmoNumero(C.NumeroNota, numero) ? link : C.Link;
    E.Protocolo = C.Protocolo;
    E.XmlEnvio() = trouxe->XmlEnvio();
    E.XmlRetorno() = trouxe->XmlRetorno();
    AddCritica(local, campo,
               QStringLiteral("O provedor já havia emitido a NFS-e %1 para o RPS %2: ela foi gravada na nota, sem novo "
                              "envio.")
                   .arg(Q(numero), rps),
               tmAviso);
    const TResultadoRetorno r = Retorno(tmRecepcionar);
    Sincronizar([&] { FJanela->DesmarcarEnvio(false); });
    BuscarNFSe(r);
    return true;
  }
  // The query could not be made at all (what it needs is missing): as if the platform offered none.
  if (C.EnvelopeEnvio.empty())
    return perguntar(QStringLiteral("a consulta pelo RPS não pôde ser feita (%1)").arg(erros.join(QStringLiteral("; "))));
  if (C.EnvelopeRetorno.empty()) {
    // Asked, but no answer: sending again could issue the note twice.
    AddCritica(local, QStringLiteral("Erro"),
               QStringLiteral("Não foi possível consultar o provedor sobre o RPS %1 (%2). Para não emitir a nota duas "
                              "vezes, ele não foi enviado de novo: tente mais tarde.")
                   .arg(rps, erros.join(QStringLiteral("; "))),
               tmErro, true);
    return true;
  }
  // Only the platform's own statement that it holds no note for the RPS lets it go again unasked. Any
  // other answer (an error, whatever its words: "Usuário inexistente" is no unknown RPS; a reply
  // without the NFS-e, or with one of no usable number or of another RPS) says nothing of whether it
  // was issued.
  // (A platform that received the RPS and says it holds no note for it may not have processed it yet; one
  // that gave it an NFS-e beside its errors contradicts itself: the user decides.)
  if (!C.NaoEncontrada || C.Erros.Count() > 0 || recebido || !duvida.isEmpty())
    return perguntar(
        !erros.isEmpty()  ? QStringLiteral("o provedor respondeu à consulta pelo RPS: %1").arg(erros.join(QStringLiteral("; ")))
        : C.NaoEncontrada ? QStringLiteral("o provedor respondeu à consulta pelo RPS que não tem NFS-e para ele")
                          : QStringLiteral("a resposta do provedor à consulta pelo RPS não traz a NFS-e dele nem diz "
                                           "que ela não existe"));
  AddCritica(local, campo, QStringLiteral("O provedor não conhece o RPS %1: ele será enviado novamente.").arg(rps),
             tmAviso);
  return false;
}

void TNFSe::EnviarEvento(TtpEvento tipo) {
  const TRegistro& n = FDados.Nota;
  TInfEvento ev;
  auto& p = ev.pedRegEvento;
  p.tpAmb = NFSeComp->Configuracoes().WebServices().AmbienteCodigo();
  p.verAplic = S(VersaoAplicativo);
  p.dhEvento = fiscal::Now();
  p.chNFSe = S(n.Aparado("CD_CHV_CAN"));
  p.nPedRegEvento = 1;
  p.tpEvento = tipo;
  bool ok = false;
  const int motivo = n.Aparado("CD_CAN").toInt(&ok);
  p.cMotivo = ok ? motivo : 1;
  p.xMotivo = S(n.Aparado("TX_MOT_CAN"));
  if (tipo == teCancelamentoSubstituicao) p.chSubstituta = S(n.Aparado("CD_CHV_SUB"));
  NFSeComp->EnviarEvento(ev);
  Retorno(tmEnviarEvento, tipo);
}

void TNFSe::Cancelar() {
  if (FNacional) return EnviarEvento(teCancelamento);
  const TRegistro& n = FDados.Nota;
  TInfCancelamento c;
  c.NumeroNFSe = std::to_string(n.Valor("NR_NOT").toLongLong());
  c.SerieNFSe = S(n.Aparado("TP_SER"));
  c.ChaveNFSe = S(n.Aparado("CD_CHV_CAN"));
  c.CodCancelamento = S(n.Aparado("CD_CAN"));
  c.MotCancelamento = S(n.Aparado("TX_MOT_CAN"));
  c.NumeroLote = std::to_string(n.Valor("NR_LOT").toLongLong());
  c.NumeroRps = n.Inteiro("NR_RPS");
  c.SerieRps = S(n.Aparado("TP_SER"));
  c.ValorNFSe = n.Numero("NR_VLR_ISS_LIQ");
  c.CodVerificacao = S(n.Aparado("CD_VER_CAN"));
  c.email = S(n.Aparado("TX_EML_TOM_CAN"));
  c.DataEmissaoNFSe = DataHora(n.Valor("DH_EMI"));
  c.CodServ = S(n.Aparado("CD_SRV_CAN"));
  NFSeComp->CancelarNFSe(c);
  Retorno(tmCancelarNFSe);
}

void TNFSe::Substituir() {
  if (FNacional) return EnviarEvento(teCancelamentoSubstituicao);
  const TRegistro& n = FDados.Nota;
  SoORpsDaNota();
  NFSeComp->SubstituirNFSe(std::to_string(n.Valor("NR_NOT_SUB").toLongLong()), S(n.Aparado("TP_SER_SUB")),
                           S(n.Aparado("CD_CAN")), S(n.Texto("TX_MOT_CAN")),
                           std::to_string(n.Valor("NR_LOT_SUB").toLongLong()), S(n.Texto("CD_VER_CAN")));
  BuscarNFSe(Retorno(tmSubstituirNFSe));
}

void TNFSe::Imprimir() {
  const TRegistro& n = FDados.Nota;
  const QString pathPDF = FixDir(FJanela->PastaPrograma()) + QStringLiteral("DANFSe/");
  LimparDirectory(pathPDF);
  const long long numero = n.Valor("NR_NOT").toLongLong();
  const QDateTime emissao = n.Valor("DH_EMI").toDateTime();
  const QString arquivo = ArquivoNFSe(*NFSeComp, FDados, emissao, numero, n.Aparado("CD_CHV_NOT"));
  auto& lista = NFSeComp->NotasFiscais();
  TNotaFiscal* nota = nullptr;
  if (QFileInfo::exists(arquivo)) {
    if (lista.LoadFromFile(S(arquivo), false)) nota = &lista[lista.Count() - 1];
  } else {
    NFSeComp->ConsultarNFSePorNumero(std::to_string(numero), 1);
    // Only the note of the number asked for: a reply with another is no print-out of this one.
    nota = NFSeComp->NotasFiscais().NFSeDeNumero(std::to_string(numero));
    if (nota && QFileInfo::exists(arquivo) && lista.LoadFromFile(S(arquivo), false)) nota = &lista[lista.Count() - 1];
  }
  if (nota && NFSeComp->DANFSE()) {
    NFSeComp->DANFSE()->ArquivoPDF.clear();
    nota->ImprimirPDF();
    // The printer reports the name it wrote (ids are cut down to safe file-name characters).
    const std::string escrito = NFSeComp->DANFSE()->ArquivoPDF;
    const QString pdf = escrito.empty() ? pathPDF + Q(NFSeComp->GetNumID(&nota->NFSe())) + QStringLiteral("-nfse.pdf")
                                        : Q(escrito);
    if (!pk::os::openDocument(S(pdf)))
      throw std::runtime_error(("Não foi possível abrir o arquivo " + pdf).toStdString());
    return;
  }
  const QString link = n.Aparado("TX_LNK_NOT");
  if (link.isEmpty())
    throw std::runtime_error("Arquivo XML e Link de Impressão indisponíveis. Entre em contato com o Suporte.");
  // Links come from the platform: only http(s) ones are opened.
  if (!pk::os::openDocument(S(link)))
    throw std::runtime_error(("Link de Impressão inválido: " + link).toStdString());
}

}  // namespace taxslip::uNFSe
