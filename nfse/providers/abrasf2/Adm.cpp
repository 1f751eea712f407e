// Adm: ABRASF 2.01 over SOAP 1.1 with an empty SOAP action, the escaped pair inside "nfse:" operation
// elements that declare the configured service namespace themselves. The issuer's user, access key
// and authorisation key go into the signed batch, query and cancellation messages before sending.
// The document namespace names the platform's host: the municipality's XMLNameSpace gives it (the
// ABRASF namespace stays when it is absent).
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TPerfilABRASFv2 PerfilAdm201() {
  TPerfilABRASFv2 p;
  p.ModoEnvio = meLoteAssincrono;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin, &TFiscalNFSeAutenticacao::RequerChaveAcesso,
              &TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.VersaoDados = "2.01";
  p.VersaoAtrib = "1.00";
  p.NameSpaceDocumentoConfigurado = true;
  p.Cabecalho = TFormaCabecalho::Recalculado;
  // The platform validates against its own copy of the ABRASF 2.01 schema, which is not published;
  // the installation ships the published one under its own name, and the messages are written to it
  // (the taker in Tomador, as that schema has it).
  p.Xsd = "nfse_v2_01.xsd";
  p.NameSpaceSchema = kNameSpaceABRASFv2;

  TLigacao& L = p.Ligacao;
  L.NameSpace = "";  // the environment's configured one, which must be given
  p.NameSpaceDoMunicipio = true;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The queries by RPS and by range answered under roots of their own names.
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsResposta"},
                                          {tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"}}),
      {"nfse:{NOME}Request", "", {"{NOME}Result", "{RAIZ}"}});
  L.Operacao(tmConsultarNFSePorRps)->Elemento = "nfse:ConsultarNfseRpsRequest";

  // The three credentials, checked for every operation, inserted into the batches, queries and
  // cancellations (a unit emission and a substitution go without them).
  p.Exige = {kExigeUsuario, kExigeChaveAcesso, kExigeChaveAutoriz};
  const std::string credenciais = "<Key>{CHAVEACESSO}</Key><Auth>{CHAVEAUTORIZ}</Auth><RequestId>{USER}</RequestId>";
  const std::vector<TMetodo> lotes{tmRecepcionar, tmRecepcionarSincrono};
  const std::vector<TMetodo> consultas{tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSePorFaixa,
                                       tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado};
  p.Edicoes = {
      {lotes, TTipoEdicao::InserirAntes, "<QuantidadeRps>", credenciais},
      {lotes, TTipoEdicao::InserirAntes, "<ListaRps>", "<Resposta>1</Resposta>"},
      {consultas, TTipoEdicao::InserirAntes, "</Prestador>", credenciais},
      {{tmCancelarNFSe}, TTipoEdicao::InserirAntes, "<CodigoMunicipio>", credenciais},
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Adm201, TFiscalNFSeProviderABRASFv2, PerfilAdm201)
