#include "nfse/kit/predefinicoes.h"

#include <algorithm>

#include "fiscal/exception.h"

namespace nfse {

std::string XsdPublicado(const std::string& versao) {
  // ABRASF named its files differently from one version to the next.
  if (versao == "2.01") return "nfse_v2_01.xsd";
  if (versao == "2.02") return "nfse_v2_02.xsd";
  if (versao == "2.03") return "nfse_v2-03.xsd";
  if (versao == "2.04") return "nfse_v2-04.xsd";
  throw fiscal::EFiscalDFeException("Nenhum schema ABRASF publicado para a versão \"" + versao + "\".");
}

const char* RaizEnvioABRASFv2(TMetodo metodo) {
  switch (metodo) {
    case tmRecepcionar: return "EnviarLoteRpsEnvio";
    case tmRecepcionarSincrono: return "EnviarLoteRpsSincronoEnvio";
    case tmGerar: return "GerarNfseEnvio";
    case tmConsultarLote: return "ConsultarLoteRpsEnvio";
    case tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case tmConsultarNFSePorFaixa: return "ConsultarNfseFaixaEnvio";
    case tmConsultarNFSeServicoPrestado: return "ConsultarNfseServicoPrestadoEnvio";
    case tmConsultarNFSeServicoTomado: return "ConsultarNfseServicoTomadoEnvio";
    case tmCancelarNFSe: return "CancelarNfseEnvio";
    case tmSubstituirNFSe: return "SubstituirNfseEnvio";
    default: return nullptr;
  }
}

TPerfilABRASFv2 PerfilPublicado(const std::string& versao, TFormaCabecalho cabecalho) {
  TPerfilABRASFv2 p;
  p.Xsd = XsdPublicado(versao);
  p.VersaoDados = versao;
  p.VersaoAtrib = versao;
  p.Cabecalho = cabecalho;
  if (versao == "2.04") {
    p.GerarPrestadorLoteRps = true;                  // the 2.04 batch names its provider
    p.ConsultaPorFaixaPreencherNumNfseFinal = true;  // and its range query wants the range's end
  }
  return p;
}

std::vector<std::pair<std::string TConfigSchemas::*, std::string>> XsdServicosABRASFv1() {
  return {{&TConfigSchemas::Recepcionar, "servico_enviar_lote_rps_envio.xsd"},
          {&TConfigSchemas::ConsultarSituacao, "servico_consultar_situacao_lote_rps_envio.xsd"},
          {&TConfigSchemas::ConsultarLote, "servico_consultar_lote_rps_envio.xsd"},
          {&TConfigSchemas::ConsultarNFSeRps, "servico_consultar_nfse_rps_envio.xsd"},
          {&TConfigSchemas::ConsultarNFSe, "servico_consultar_nfse_envio.xsd"},
          {&TConfigSchemas::CancelarNFSe, "servico_cancelar_nfse_envio.xsd"}};
}

TPerfilABRASFv2 PerfilServicoPublicado(const std::string& versao) {
  TPerfilABRASFv2 p = PerfilPublicado(versao);
  p.Escrita = &EscritaAliquotaDuasCasas;
  p.Ligacao = LigacaoABRASF(kLimpezaPadrao);
  return p;
}

void SoLoteAssincrono(TPerfilABRASFv2& p) {
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteSincrono, false},       {&S::EnviarUnitario, false},
                {&S::ConsultarFaixaNfse, false},       {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false},   {&S::SubstituirNfse, false}};
}

void RetencoesSempre(TOcorrenciasABRASFv2& o) {
  for (int* sempre : {&o.NrOcorrValorPis, &o.NrOcorrValorCofins, &o.NrOcorrValorInss, &o.NrOcorrValorIr,
                      &o.NrOcorrValorCsll, &o.NrOcorrValorIss})
    *sempre = 1;
}

void TomadorServico(TOcorrenciasABRASFv2& o) {
  o.TagTomador = "TomadorServico";
  o.NrOcorrCodigoPaisTomador = -1;
}

void Escrita204(TOcorrenciasABRASFv2& o, TAjusteEscrita& a) {
  a.FormatoAliq = fiscal::tcDe2;
  TomadorServico(o);
  o.NrOcorrInformacoesComplemetares = 0;
  o.NrOcorrCepTomador = 1;
}

void DeclaracaoResumida(TOcorrenciasABRASFv2& o, TAjusteEscrita& a) {
  a.FormatoEmissao = fiscal::tcDatHor;
  a.FormatoCompetencia = fiscal::tcDatHor;
  o.NrOcorrCodTribMun_1 = 1;
  o.NrOcorrValorIss = -1;
  o.NrOcorrDescCond = -1;
  o.NrOcorrRespRetencao = -1;
  o.NrOcorrCodigoCNAE = -1;
  o.NrOcorrCompetencia = -1;
  o.NrOcorrExigibilidadeISS = -1;
  o.NrOcorrOptanteSimplesNacional = -1;
  o.NrOcorrIncentCultural = -1;
  o.GerarIDDeclaracao = false;
}

void EscritaAliquotaDuasCasas(TOcorrenciasABRASFv2&, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
  a.FormatoAliq = fiscal::tcDe2;
}

void DadosXmlWsDoMunicipio(TPerfilABRASFv2& p, TFormaCorpo corpo) {
  TLigacao& L = p.Ligacao;
  L.Corpo = corpo;
  L.TagDados = "xml";
  L.PrefixoNameSpace = "ws";
  L.NameSpace = "";
  p.NameSpaceDoMunicipio = true;
}

TLigacao LigacaoABRASF(const TLimpeza& limpeza) {
  TLigacao L = LigacaoABRASF();
  L.Limpeza = limpeza;
  return L;
}

std::vector<TOperacaoABRASF> OperacoesABRASFv1() {
  return {
      {tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
      {tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
      {tmConsultarSituacao, "ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsResposta"},
      {tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSe, "ConsultarNfse", "ConsultarNfseResposta"},
      {tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
  };
}

std::vector<TOperacaoABRASF> LinhasAjustadas(std::vector<TOperacaoABRASF> linhas,
                                             const std::vector<TOperacaoABRASF>& trocas,
                                             const std::vector<TMetodo>& sem) {
  for (const auto& t : trocas) {
    auto it = std::find_if(linhas.begin(), linhas.end(), [&](const TOperacaoABRASF& l) { return l.Metodo == t.Metodo; });
    if (it == linhas.end())
      linhas.push_back(t);
    else
      *it = t;
  }
  std::erase_if(linhas, [&](const TOperacaoABRASF& l) { return std::find(sem.begin(), sem.end(), l.Metodo) != sem.end(); });
  return linhas;
}

namespace {

std::string DoModelo(std::string texto, const TOperacaoABRASF& linha) {
  // Put in once each: a name holding "{RAIZ}" is not read as a placeholder.
  std::string r;
  for (size_t i = 0; i < texto.size();) {
    if (texto.compare(i, 6, "{NOME}") == 0) {
      r += linha.Nome;
      i += 6;
    } else if (texto.compare(i, 6, "{nome}") == 0) {
      std::string nome = linha.Nome;
      if (!nome.empty() && nome[0] >= 'A' && nome[0] <= 'Z') nome[0] = static_cast<char>(nome[0] - 'A' + 'a');
      r += nome;
      i += 6;
    } else if (texto.compare(i, 7, "{ENVIO}") == 0) {
      // ABRASF names each request's root after its reply's: "...Resposta" -> "...Envio".
      std::string raiz = linha.Raiz;
      const std::string fim = "Resposta";
      if (raiz.size() >= fim.size() && raiz.compare(raiz.size() - fim.size(), fim.size(), fim) == 0)
        raiz.replace(raiz.size() - fim.size(), fim.size(), "Envio");
      r += raiz;
      i += 7;
    } else if (texto.compare(i, 6, "{RAIZ}") == 0) {
      r += linha.Raiz;
      i += 6;
    } else {
      r += texto[i++];
    }
  }
  return r;
}

}  // namespace

std::vector<TOperacaoWs> OperacoesDoModelo(const std::vector<TOperacaoABRASF>& linhas, const TModeloOperacao& modelo) {
  std::vector<TOperacaoWs> ops;
  ops.reserve(linhas.size());
  for (const auto& l : linhas) {
    TListaTextos respostas;
    for (const auto& r : modelo.Respostas) respostas.push_back(DoModelo(r, l));
    ops.push_back({l.Metodo, DoModelo(modelo.Elemento, l), DoModelo(modelo.Acao, l), std::move(respostas)});
  }
  return ops;
}

}  // namespace nfse
