// iiBrasil: ABRASF 2.04 over the standard ABRASF SOAP 1.1 binding, one RPS at a time (GerarNfse),
// without client certificate and without XML signatures. Its four main requests carry instead an
// integrity digest of their content and the issuer's access key, as the root's last child
// "Integridade". Its emission and query-by-RPS replies are a short InformacoesNfse group, read here.
// An RPS may carry the hotel rooms of the stay (Quartos). A plain-text reply becomes a message list.
#include <cctype>

#include "fiscal/codec.h"
#include "fiscal/text.h"
#include "nfse/abrasf2/gravar_xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;

// The RPS Id without underscore ("Rps" + digits of the number + series) and the rooms, last in the
// declaration.
class TNFSeW_iiBrasil204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override {
    NFSe->InfID.ID = "Rps" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
  }
  TFiscalXmlNode GerarQuartos() override {
    if (NFSe->Quartos.Count() == 0) return {};
    TFiscalXmlNode no = CriarElemento("Quartos");
    for (auto& quarto : GerarQuarto()) no.AppendChild(quarto);
    return no;
  }
  TNos GerarQuarto() override {
    TNos nos;
    const auto& quartos = NFSe->Quartos;
    for (int i = 0; i < quartos.Count(); ++i) {
      const auto& q = quartos[i];
      TFiscalXmlNode no = CriarElemento("Quarto");
      no.AppendChild(AdicionarNo(fiscal::tcInt, "#1", "CodigoInternoQuarto", 1, 9, 1, q.CodigoInternoQuarto,
                                 "Codigo Interno do Quarto"));
      no.AppendChild(AdicionarNo(fiscal::tcInt, "#2", "QtdHospedes", 1, 9, 1, q.QtdHospedes, "Quantidade de Hospedes"));
      no.AppendChild(AdicionarNo(fiscal::tcDat, "#3", "CheckIn", 10, 10, 1, q.CheckIn, "Chechin"));
      no.AppendChild(AdicionarNo(fiscal::tcInt, "#3", "QtdDiaria", 1, 9, 1, q.QtdDiarias, "Quantidade de Diarias"));
      no.AppendChild(AdicionarNo(fiscal::tcDe2, "#3", "ValorDiaria", 1, 15, 1, q.ValorDiaria, "Valor da Diaria"));
      nos.push_back(no);
    }
    if (quartos.Count() > 999)
      AdicionarAlerta("#54", "Quarto", "", "Número de ocorrências maior que o máximo permitido - Máximo 999");
    return nos;
  }
};

TPerfilABRASFv2 PerfiliiBrasil204() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meUnitario;
  p.CancPreencherSerieNfse = true;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.VersaoDados = "2.04";
  p.VersaoAtrib = "2.04";
  p.GerarPrestadorLoteRps = true;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // The platform's schema is not shipped, and its messages (the taker's update flag, no
  // exigibility, the NFS-e series in the cancellation, the integrity element) do not fit the
  // published ABRASF one: they go unchecked.
  p.Validar = false;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    TomadorServico(o);
    o.NrOcorrAtualizaTomador = 1;
    o.NrOcorrTomadorExterior = 1;
    o.NrOcorrCodigoPaisServico = -1;
    o.NrOcorrExigibilidadeISS = -1;
    o.NrOcorrMunIncid = -1;
    o.NrOcorrRegimeEspecialTributacao = -1;
    o.NrOcorrOptanteSimplesNacional = -1;
    o.NrOcorrIncentCultural = -1;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_iiBrasil204>;
  p.Ligacao = LigacaoABRASF();
  p.Ligacao.Operacao(tmConsultarNFSePorFaixa)->Respostas = {"outputXML", "ConsultarNfsePorFaixaResposta"};
  // A plain-text reply becomes a message list; XML replies are decoded and tidied.
  p.Ligacao.Limpeza = {"MBDCXLW", {}};
  return p;
}

// The root of the messages that carry the integrity element.
const char* RaizIntegridade(TMetodo metodo) {
  switch (metodo) {
    case tmConsultarNFSePorRps:
    case tmCancelarNFSe:
    case tmGerar:
    case tmSubstituirNFSe: return RaizEnvioABRASFv2(metodo);
    default: return nullptr;
  }
}

// What the first element named `nome` holds (between its start and end tags); the name matched
// without regard to case, with or without a prefix. Empty when there is none.
std::string ConteudoElementoiiBrasil(const std::string& xml, const std::string& nome) {
  for (size_t lt = xml.find('<'); lt != std::string::npos; lt = xml.find('<', lt + 1)) {
    size_t fimNome = lt + 1;
    while (fimNome < xml.size() && xml[fimNome] != '>' && xml[fimNome] != '/' &&
           !std::isspace(static_cast<unsigned char>(xml[fimNome])))
      ++fimNome;
    if (fimNome >= xml.size() || xml[fimNome] == '/') continue;
    const std::string qualificado = xml.substr(lt + 1, fimNome - lt - 1);
    const size_t dois = qualificado.find(':');
    const std::string local = dois == std::string::npos ? qualificado : qualificado.substr(dois + 1);
    if (!pk::equalsNoCase(local, nome)) continue;
    const size_t gt = xml.find('>', fimNome);
    if (gt == std::string::npos || xml[gt - 1] == '/') return {};
    const size_t fecha = xml.find("</" + qualificado + ">", gt + 1);
    if (fecha == std::string::npos) return {};
    return xml.substr(gt + 1, fecha - gt - 1);
  }
  return {};
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(iiBrasil204, TFiscalNFSeProviderABRASFv2, PerfiliiBrasil204)

namespace nfse {

class TProvedoriiBrasil204 : public TFiscalNFSeProvideriiBrasil204 {
 public:
  using TFiscalNFSeProvideriiBrasil204::TFiscalNFSeProvideriiBrasil204;

 protected:
  // The integrity element: SHA-512 (hexadecimal, lower case) of the visible ASCII characters of what
  // the root holds followed by the issuer's access key, put in as the root's last child.
  void ValidarMensagem(TNFSeWebserviceResponse& R, TMetodo metodo) override {
    TFiscalNFSeProvideriiBrasil204::ValidarMensagem(R, metodo);
    const char* raiz = RaizIntegridade(metodo);
    if (!raiz || R.Erros.Count() > 0) return;
    const std::string fecha = "</" + std::string(raiz) + ">";
    const size_t p = R.ArquivoEnvio.find(fecha);
    if (p == std::string::npos) return;
    const std::string integridade =
        "<Integridade>" + FiscalNFSe().GerarIntegridade(ConteudoElementoiiBrasil(R.ArquivoEnvio, raiz)) + "</Integridade>";
    R.ArquivoEnvio.insert(p, integridade);
  }

  // The unit emission's reply: its messages and the InformacoesNfse group; a batch sent by the caller
  // is read as ABRASF.
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio != meUnitario) return TFiscalNFSeProvideriiBrasil204::LerRetornoEmissao(R);
    LerInformacoesNfse(R);
  }
  void LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) override {
    LerInformacoesNfse(R);
  }

 private:
  // The number, series, verification code and link (Base64 in the reply) of the NFS-e; no invoice of
  // the list is touched. Sucesso follows the messages; a reply without the group is a failure besides,
  // and so is one that could not be read.
  void LerInformacoesNfse(TNFSeWebserviceResponse& R) {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      R.Sucesso = R.Erros.Count() == 0;
      fiscal::TFiscalXmlNode inf = raiz.FindAnyNs("InformacoesNfse");
      // Without the invoice's data nothing was issued, whatever the messages said.
      if (!inf) {
        R.Sucesso = false;
        return SemListaNfse(R);
      }
      R.NumeroNota = TNFSeRClass::Texto(inf, "NumeroNfse");
      R.SerieNota = TNFSeRClass::Texto(inf, "SerieNfse");
      const std::string codigo = TNFSeRClass::Texto(inf, "CodigoVerificacao");
      R.CodigoVerificacao = codigo;
      mensagens::CodigoVerificacaoProprio(R, codigo);
      R.Link = fiscal::DecodeBase64(TNFSeRClass::Texto(inf, "LinkNfse"));
    });
    for (const auto& e : R.Erros)
      if (e.Codigo == Cod201 || e.Codigo == Cod999) R.Sucesso = false;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(iiBrasil204, nfse::TProvedoriiBrasil204)
