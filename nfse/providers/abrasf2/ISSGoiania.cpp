// ISSGoiania: ABRASF 2.00 documents in the platform's own document namespace over SOAP 1.1, two
// services only: the unit emission and the query by RPS. The escaped message goes in ws:ArquivoXML
// inside the "ws:" operation element, ws declared on the envelope for the platform's service
// namespace, the action that namespace followed by the operation's name. The whole GerarNfseEnvio is
// signed and its signature then moved inside the Rps element; the RPS Id is "rps", number and
// series; the code "L000" is always an alert. The replies of its two services have readers of their
// own, and municipality names come from the file CidadesISSGoiania.txt of the program folder.
#include "ISSGoiania.h"

#include <filesystem>
#include <fstream>

#include "fiscal/text.h"
#include "nfse/abrasf2/gravar_xml.h"
#include "nfse/abrasf2/ler_xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/conversao.h"
#include "nfse/layouts_mensagens.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace issgoiania {

void MunicipioDoArquivo(const std::string& arquivo, const std::string& codigoMunicipio, std::string& nome,
                        std::string& uf) {
  nome.clear();
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return;
  const std::string codigo = codigoMunicipio.empty() ? std::string() : codigoMunicipio.substr(1);
  std::string linha;
  while (std::getline(in, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    const size_t p1 = linha.find(';');
    if (p1 == std::string::npos || linha.compare(0, p1, codigo) != 0) continue;
    const size_t p2 = linha.find(';', p1 + 1);
    const std::string texto = pk::codepage::toUtf8(linha);
    const size_t q1 = texto.find(';'), q2 = texto.find(';', q1 + 1);
    nome = pk::trimBlanks(texto.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1));
    uf = p2 == std::string::npos ? std::string() : pk::trimBlanks(texto.substr(q2 + 1));
    return;
  }
}

std::string MoverAssinatura(std::string msg) {
  const std::string fimDeclaracao = "</InfDeclaracaoPrestacaoServico>";
  if (msg.find(fimDeclaracao) == std::string::npos) return msg;
  std::string assinatura;
  const size_t ini = msg.find("<Signature");
  if (ini != std::string::npos) {
    const size_t fim = msg.find("</Signature>", ini);
    if (fim != std::string::npos) assinatura = msg.substr(ini, fim + std::string("</Signature>").size() - ini);
  }
  if (!assinatura.empty()) fiscal::ReplaceAll(msg, assinatura, "");
  return msg.substr(0, msg.find(fimDeclaracao) + fimDeclaracao.size()) + assinatura + "</Rps></GerarNfseEnvio>";
}

}  // namespace issgoiania

namespace {

// The platform's host, as its published schema (nfse_gyn_v02.xsd) names it.
constexpr const char* kNameSpaceDocumentoISSGoiania = "http://nfse.goiania.go.gov.br/xsd/nfse_gyn_v02.xsd";
constexpr const char* kNameSpaceServicoISSGoiania = "http://nfse.goiania.go.gov.br/ws/";

// The RPS Id is "rps" followed by the RPS number's digits and the series.
class TNFSeW_ISSGoiania200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

 protected:
  void DefinirIdRps() override {
    NFSe->InfID.ID = "rps" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
  }
};

// The addresses read as the ABRASF ones, the municipality's name (and a missing state) from the
// platform's file instead of the built-in table.
class TNFSeR_ISSGoiania200 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  void LerEnderecoPrestador(const fiscal::TFiscalXmlNode& no, const std::string& tag) override {
    const fiscal::TFiscalXmlNode a = no.FindAnyNs(tag);
    if (!a) return;
    auto& e = NFSe->Prestador.Endereco;
    LerEndereco(a, e);
    e.CodigoPais = static_cast<std::int32_t>(ObterFilho(a, "CodigoPais", fiscal::tcInt).AsInteger());
    Municipio(e);
  }

  void LerEnderecoTomador(const fiscal::TFiscalXmlNode& no) override {
    auto& e = NFSe->Tomador.Endereco;
    if (const fiscal::TFiscalXmlNode a = no.FindAnyNs("Endereco")) {
      LerEndereco(a, e);
      Municipio(e);
    }
    if (const fiscal::TFiscalXmlNode x = no.FindAnyNs("EnderecoExterior")) {
      const std::string completo = Texto(x, "EnderecoCompletoExterior");
      if (!completo.empty()) e.Endereco = completo;
      e.CodigoPais = static_cast<std::int32_t>(ObterFilho(x, "CodigoPais", fiscal::tcInt).AsInteger());
      if (e.CodigoPais > 0 && e.CodigoPais != 1058) e.UF = "EX";
    }
  }

 private:
  void LerEndereco(const fiscal::TFiscalXmlNode& a, TEndereco& e) {
    nfse::LerEndereco(a, e, {.Endereco = "Endereco", .Numero = "Numero", .Complemento = "Complemento", .Bairro = "Bairro",
                             .CodigoMunicipio = "CodigoMunicipio", .UF = "Uf", .CEP = "Cep"});
  }
  static void Municipio(TEndereco& e) {
    issgoiania::MunicipioDoArquivo(PastaPrograma() + "CidadesISSGoiania.txt", e.CodigoMunicipio, e.xMunicipio, e.UF);
  }
};

TPerfilABRASFv2 PerfilISSGoiania200() {
  TPerfilABRASFv2 p;
  p.QuebradeLinha = "\\s\\n";
  p.ModoEnvio = meUnitario;
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, false}, {&S::EnviarLoteSincrono, false}, {&S::ConsultarLote, false},
                {&S::ConsultarFaixaNfse, false},   {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false}, {&S::CancelarNfse, false}, {&S::SubstituirNfse, false}};
  p.Assinar = {&TConfigAssinar::LoteGerarNFSe};  // the whole GerarNfseEnvio
  p.IncluirURI = false;
  p.NameSpaceDocumento = kNameSpaceDocumentoISSGoiania;
  p.Xsd = "nfse_gyn_v02.xsd";
  p.Validar = false;  // named, but the platform's messages are not validated
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    DeclaracaoResumida(o, a);
    o.NrOcorrIssRetido = -1;
    a.NrOcorrItemListaServico = -1;
    o.NrOcorrMunIncid = -1;
    a.GerarIDRps = true;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_ISSGoiania200>;
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_ISSGoiania200>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "ws:ArquivoXML";
  L.PrefixoNameSpace = "ws";
  L.NameSpace = kNameSpaceServicoISSGoiania;
  L.SeparadorAcao = "";
  L.Limpeza = {"BDXW", {}};
  L.Operacoes = {
      {tmGerar, "ws:GerarNfse", "GerarNfse", {"GerarNfseResult", "GerarNfseResposta"}},
      {tmConsultarNFSePorRps, "ws:ConsultarNfseRps", "ConsultarNfseRps", {"ConsultarNfseRpsResult", "ConsultarNfseRpsResposta"}},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSGoiania200, TFiscalNFSeProviderABRASFv2, PerfilISSGoiania200)

namespace nfse {

class TProvedorISSGoiania200 : public TFiscalNFSeProviderISSGoiania200 {
 public:
  using TFiscalNFSeProviderISSGoiania200::TFiscalNFSeProviderISSGoiania200;

  // The unit emission's signature (made over the whole message) goes inside the Rps element, right
  // after the declaration; whatever followed the declaration is replaced by that ending.
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    if (metodo == tmGerar) R.ArquivoEnvio = issgoiania::MoverAssinatura(R.ArquivoEnvio);
    TFiscalNFSeProviderISSGoiania200::ValidarMensagem(R, metodo);
  }

 protected:
  // "L000" is an alert whatever its text; every other code follows the ABRASF rule.
  bool CodigoEhAlerta(const std::string& codigo, const std::string& mensagem) override {
    return codigo == "L000" || TFiscalNFSeProviderISSGoiania200::CodigoEhAlerta(codigo, mensagem);
  }
  bool CodigoEhErro(const std::string& codigo, const std::string& mensagem) override {
    return codigo != "L000" && TFiscalNFSeProviderISSGoiania200::CodigoEhErro(codigo, mensagem);
  }

  // The emission reply: messages, receipt and protocol, then every NFS-e of the list attached to the
  // invoice of its RPS. An entry without its NFS-e or RPS is skipped with an alert, the others read.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      R.Data = TNFSeRClass::ObterFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento).AsDateTime();
      R.Protocolo = TNFSeRClass::Texto(raiz, "Protocolo");
      if (R.ModoEnvio != meLoteSincrono && R.ModoEnvio != meUnitario) return;
      const fiscal::TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
      if (!lista) return SemListaNfse(R);
      LerListaMensagens(lista, R, "ListaMensagemRetorno", "MensagemRetorno");
      const auto notas = lista.FindAllAnyNs("CompNfse");
      if (notas.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : notas) {
        const fiscal::TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse");
        const fiscal::TFiscalXmlNode idRps =
            inf.FindAnyNs("DeclaracaoPrestacaoServico").FindDescendantAnyNs("IdentificacaoRps");
        if (!idRps) {
          AdicionarEvento(R, false, Cod203, Desc203, "");
          continue;
        }
        const std::string codigo = TNFSeRClass::Texto(inf, "CodigoVerificacao");
        RegistrarNfse(R, comp, TNFSeRClass::Texto(inf, "Numero"), codigo, TNFSeRClass::Texto(idRps, "Numero"),
                      TNFSeRClass::Texto(idRps, "Serie"),
                      TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime());
        mensagens::CodigoVerificacaoProprio(R, codigo);
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }

  // The query by RPS: the CompNfse right under the reply's root (no list).
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      const auto comps = mensagens::NotasDoRps(raiz.FindAllAnyNs("CompNfse"));
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      // Every NFS-e the reply gives for the RPS (see NotasDoRps).
      for (const auto& comp : comps) {
        mensagens::LimparEstadoDaNota(R);
        LerCancelamentoDaNota(comp, R);
        const fiscal::TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
        if (!nfse) return AdicionarErro(R, Cod203, Desc203);
        const fiscal::TFiscalXmlNode inf = nfse.FindAnyNs("InfNfse");
        if (!inf) return AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "NFS-e sem o grupo InfNfse.");
        R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
        mensagens::CodigoVerificacaoProprio(R, TNFSeRClass::Texto(inf, "CodigoVerificacao"));
        static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao = R.CodigoVerificacao;
        R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", fiscal::tcDatHor).AsDateTime();
        auto& notas = FAOwner->NotasFiscais();
        TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
        if (!nota) {
          if (const fiscal::TFiscalXmlNode decl = inf.FindAnyNs("DeclaracaoPrestacaoServico")) {
            const fiscal::TFiscalXmlNode idRps = decl.FindDescendantAnyNs("IdentificacaoRps");
            if (!idRps)
              return AdicionarErro(R, Cod999, std::string(Desc999Retorno) + "declaração sem IdentificacaoRps.");
            nota = notas.FindByRps(TNFSeRClass::Texto(idRps, "Numero"));
          }
        }
        nota = AnexarXmlNfse(nota, comp.OuterXml());
        if (nota) GravarXmlNfse(*nota);
      }
    });
    R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSGoiania200, nfse::TProvedorISSGoiania200)
