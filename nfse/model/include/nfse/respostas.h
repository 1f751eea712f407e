#pragma once
// Results of the NFS-e operations: each operation reports its outcome in a response object
// instead of raising, with lists of coded errors and alerts. The layer's own checks use the
// codes X001 to X999 below; platform messages keep the platform's codes. Also the request records
// that carry the extra input of queries, cancellations and events.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/datetime.h"
#include "fiscal/objectlist.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"

namespace nfse {

// ---------------------------------------------------------------- coded events

// Missing input (X1xx), incomplete replies (X2xx), schema validation (X800), signing (X801),
// connection (X999). X800, X801 and X999 are followed by the underlying message.
inline constexpr const char* Cod001 = "X001";
inline constexpr const char* Desc001 = "Serviço não implementado pelo Provedor.";
inline constexpr const char* Cod002 = "X002";
inline constexpr const char* Desc002 = "Nenhum RPS adicionado ao componente.";
inline constexpr const char* Cod004 = "X004";
inline constexpr const char* Desc004 = "Nenhum Evento adicionado ao componente";
inline constexpr const char* Cod101 = "X101";
inline constexpr const char* Desc101 = "Número do Protocolo não informado.";
inline constexpr const char* Cod102 = "X102";
inline constexpr const char* Desc102 = "Número do RPS não informado.";
inline constexpr const char* Cod103 = "X103";
inline constexpr const char* Desc103 = "Série do Rps não informada.";
inline constexpr const char* Cod104 = "X104";
inline constexpr const char* Desc104 = "Tipo do Rps não informado.";
inline constexpr const char* Cod105 = "X105";
inline constexpr const char* Desc105 = "Número Inicial da NFSe não informado.";
inline constexpr const char* Cod106 = "X106";
inline constexpr const char* Desc106 = "Número Final da NFSe não informado.";
inline constexpr const char* Cod107 = "X107";
inline constexpr const char* Desc107 = "Pedido de Cancelamento não informado.";
inline constexpr const char* Cod108 = "X108";
inline constexpr const char* Desc108 = "Número da NFSe não informado.";
inline constexpr const char* Cod109 = "X109";
inline constexpr const char* Desc109 = "Código de Cancelamento não informado.";
inline constexpr const char* Cod110 = "X110";
inline constexpr const char* Desc110 = "Motivo do Cancelamento não informado.";
inline constexpr const char* Cod111 = "X111";
inline constexpr const char* Desc111 = "Número do Lote não informado.";
inline constexpr const char* Cod112 = "X112";
inline constexpr const char* Desc112 = "Série da NFSe não informada.";
inline constexpr const char* Cod113 = "X113";
inline constexpr const char* Desc113 = "Valor da NFSe não informado.";
inline constexpr const char* Cod115 = "X115";
inline constexpr const char* Desc115 = "Data Inicial não informada.";
inline constexpr const char* Cod116 = "X116";
inline constexpr const char* Desc116 = "Data Final não informada.";
inline constexpr const char* Cod117 = "X117";
inline constexpr const char* Desc117 = "Código de Verificação/Validação não informado.";
inline constexpr const char* Cod118 = "X118";
inline constexpr const char* Desc118 = "Chave da NFSe não informada.";
inline constexpr const char* Cod119 = "X119";
inline constexpr const char* Desc119 = "Emitente.WSUser não informado.";
inline constexpr const char* Cod120 = "X120";
inline constexpr const char* Desc120 = "Emitente.WSSenha não informada.";
inline constexpr const char* Cod121 = "X121";
inline constexpr const char* Desc121 = "Cadastro Econômico não informado.";
inline constexpr const char* Cod122 = "X122";
inline constexpr const char* Desc122 = "Data Emissão da NFSe não informada.";
inline constexpr const char* Cod123 = "X123";
inline constexpr const char* Desc123 = "Código do Serviço não informado.";
inline constexpr const char* Cod124 = "X124";
inline constexpr const char* Desc124 = "Emitente.WSChaveAcesso não informada.";
inline constexpr const char* Cod125 = "X125";
inline constexpr const char* Desc125 = "Emitente.WSChaveAutoriz não informada.";
inline constexpr const char* Cod126 = "X126";
inline constexpr const char* Desc126 = "Chave da DPS não informada.";
inline constexpr const char* Cod127 = "X127";
inline constexpr const char* Desc127 = "CNPJ do Tomador não informado.";
inline constexpr const char* Cod128 = "X128";
inline constexpr const char* Desc128 = "NSU não informado.";
inline constexpr const char* Cod129 = "X129";
inline constexpr const char* Desc129 = "Emitente.InscMun não informada.";
inline constexpr const char* Cod130 = "X130";
inline constexpr const char* Desc130 = "Emitente.CNPJ não informado.";
inline constexpr const char* Cod131 = "X131";
inline constexpr const char* Desc131 = "Data de Competencia não informada.";
inline constexpr const char* Cod132 = "X132";
inline constexpr const char* Desc132 = "Página de retorno da consulta não informada.";
inline constexpr const char* Cod133 = "X133";
inline constexpr const char* Desc133 = "Geral.CNPJPrefeitura não informado.";
inline constexpr const char* Cod134 = "X134";
inline constexpr const char* Desc134 = "Número da NFSe ou RPS não informado.";
inline constexpr const char* Cod135 = "X135";
inline constexpr const char* Desc135 = "Número do Lote inválido: informe um número inteiro.";
// A key of the municipality's Params the platform cannot do without (its value goes into every
// message): "Params <chave> não informado para o município <código>/<nome>: ...".
inline constexpr const char* Cod136 = "X136";
std::string DescParamsFaltante(const std::string& chave, const std::string& codigoMunicipio,
                               const std::string& nomeMunicipio);
inline constexpr const char* Cod201 = "X201";
inline constexpr const char* Desc201 = "WebService retornou um XML vazio.";
inline constexpr const char* Cod202 = "X202";
inline constexpr const char* Desc202 = "Lista de NFSe não encontrada! (ListaNfse)";
inline constexpr const char* Cod203 = "X203";
inline constexpr const char* Desc203 = "Não foi retornado nenhuma NFSe.";
inline constexpr const char* Cod204 = "X204";
inline constexpr const char* Desc204 = "Confirmação do Cancelamento não encontrada.";
inline constexpr const char* Cod205 = "X205";
inline constexpr const char* Desc205 = "Retorno da Substituição não encontrado.";
inline constexpr const char* Cod206 = "X206";
inline constexpr const char* Desc206 = "Nfse Substituida não encontrada.";
inline constexpr const char* Cod207 = "X207";
inline constexpr const char* Desc207 = "Nfse Substituidora não encontrada.";
inline constexpr const char* Cod208 = "X208";
inline constexpr const char* Desc208 = "Não foi retornado nenhum Rps.";
inline constexpr const char* Cod209 = "X209";
inline constexpr const char* Desc209 = "Retorno do Cancelamento não encontrado.";
inline constexpr const char* Cod210 = "X210";
inline constexpr const char* Desc210 = "Nfse do Cancelamento não encontrada.";
inline constexpr const char* Cod211 = "X211";
inline constexpr const char* Desc211 = "Não foi retornado nenhum Evento.";
inline constexpr const char* Cod212 = "X212";
inline constexpr const char* Desc212 = "Não foi retornado nenhum JSON.";
inline constexpr const char* Cod213 = "X213";
inline constexpr const char* Desc213 = "Não foi retornado nenhum Token.";
// An emission read as a success that brings no usable NFS-e number (X214: none, or the text given),
// or, for a batch, neither a protocol nor the number (X215).
inline constexpr const char* Cod214 = "X214";
std::string Desc214(const std::string& numero);
inline constexpr const char* Cod215 = "X215";
inline constexpr const char* Desc215 = "O retorno não informa o protocolo do lote nem o número da NFS-e: o lote não foi recebido.";
// A reply whose NFS-e belongs to another RPS than the ones sent or asked for (another number, series or
// type), or that speaks only of another RPS: it confirms nothing.
inline constexpr const char* Cod216 = "X216";
std::string Desc216(const std::string& numero, const std::string& rps);
// A query of one NFS-e number answered with another note: it confirms nothing.
inline constexpr const char* Cod217 = "X217";
std::string Desc217(const std::string& numero, const std::string& pedido);
// A cancellation whose reply says the note was not found (beside a success marker, or without
// naming the note cancelled).
inline constexpr const char* Cod218 = "X218";
inline constexpr const char* Desc218 =
    "O retorno não confirma o cancelamento da NFS-e: ela não é nomeada como cancelada ou o provedor informa que não a "
    "encontrou.";
// An NFS-e of the RPS that the platform cancelled or substituted: it numbers no note as issued (a live
// one beside it does).
inline constexpr const char* Cod219 = "X219";
std::string Desc219(const std::string& numero);
// An NFS-e that names another provider than the issuer (its CNPJ or municipal registration): it is no
// note of the issuer's.
inline constexpr const char* Cod220 = "X220";
std::string Desc220(const std::string& numero, const std::string& cnpj, const std::string& inscricaoMunicipal);
// A cancellation whose reply names another provider than the issuer for the note it cancelled: no note
// of the issuer's is taken as cancelled.
std::string Desc220Cancelamento(const std::string& numero, const std::string& cnpj, const std::string& inscricaoMunicipal);
// A note document of the reply that its layout's reader reads as no note (neither its NFS-e number nor
// its RPS): it tells no RPS, and confirms nothing.
inline constexpr const char* Cod221 = "X221";
inline constexpr const char* Desc221 =
    "O retorno traz uma NFS-e cujo documento não pôde ser lido: não se sabe de que RPS ela é, e ela não foi atribuída "
    "a nenhuma nota.";
// A text of digits only (at most 18) whose value is above 0: an RPS number the list can be searched
// by, and a usable NFS-e number (NumeroNFSeUtil, the blanks around it aside).
bool NumeroPositivo(const std::string& s);
bool NumeroNFSeUtil(const std::string& numero);
// Whether two RPS or NFS-e numbers are the same, the blanks around them and leading zeros aside.
bool MesmoNumero(const std::string& a, const std::string& b);
inline constexpr const char* Cod800 = "X800";
inline constexpr const char* Desc800 = "Erro de Validação: ";
inline constexpr const char* Cod801 = "X801";
inline constexpr const char* Desc801 = "Erro ao Assinar: ";
inline constexpr const char* Cod999 = "X999";
inline constexpr const char* Desc999 = "Erro de Conexão: ";
// X999 of a reply that arrived but could not be read (the connection itself worked).
inline constexpr const char* Desc999Retorno = "Erro ao ler o retorno do WebService: ";
inline constexpr const char* Cod003 = "X003";
inline constexpr const char* Cod005 = "X005";
// "Conjunto de RPS transmitidos (máximo de N RPS) excedido. Quantidade atual: M" ("DPS" for the
// national standard).
std::string Desc003(int maximo, int quantidade, bool dps = false);
// "Conjunto de RPS transmitidos (mínimo de N RPS). Quantidade atual: M".
std::string Desc005(int minimo, int quantidade, bool dps = false);

// ---------------------------------------------------------------- messages and summaries

struct TNFSeEventoCollectionItem {
  std::string Codigo;
  std::string Descricao;
  std::string Correcao;
  // The RPS the message is about, where the platform's message names one (a batch's messages).
  std::string NumeroRps;
};

// A message of this program's own (its X codes: a reply not sent, not answered or not read, or what
// the confirmation rule found in it), not one the platform stated.
bool MensagemDoPrograma(const TNFSeEventoCollectionItem& m);

class TNFSeEventoCollection : public fiscal::TFiscalObjectList<TNFSeEventoCollectionItem> {
 public:
  using TFiscalObjectList::Add;
  TNFSeEventoCollectionItem& New() { return TFiscalObjectList::New(); }
  TNFSeEventoCollectionItem& Add() { return New(); }
  // Appends one coded message.
  TNFSeEventoCollectionItem& Add(std::string codigo, std::string descricao, std::string correcao = {});
};

struct TNFSeResumoCollectionItem {
  std::string NumeroNota, CodigoVerificacao, NumeroRps, SerieRps, Situacao, DescSituacao, Link, Protocolo,
      SerieNota;
  fiscal::TDateTime Data = 0;
  std::int64_t NSU = 0;
  std::string ChaveDFe, TipoDoc, idNota, NomeArq;
};

class TNFSeResumoCollection : public fiscal::TFiscalObjectList<TNFSeResumoCollectionItem> {
 public:
  using TFiscalObjectList::Add;
  TNFSeResumoCollectionItem& New() { return TFiscalObjectList::New(); }
  TNFSeResumoCollectionItem& Add() { return New(); }
};

// ---------------------------------------------------------------- request records

// Each LerFromIni parses the text as INI, reads its own section and returns true.
class TInfConsultaNFSe {
 public:
  TtpConsulta tpConsulta = tcPorNumero;
  TtpPeriodo tpPeriodo = tpEmissao;
  TtpRetorno tpRetorno = trXml;
  std::string NumeroIniNFSe, NumeroFinNFSe, SerieNFSe, NumeroLote;
  fiscal::TDateTime DataInicial = 0, DataFinal = 0;
  std::string CNPJPrestador, IMPrestador, CNPJTomador, IMTomador, CNPJInter, IMInter, RazaoInter, CadEconomico,
      CodServ, CodVerificacao, ChaveNFSe;
  int Pagina = 1;
  bool LerFromIni(std::string_view AIniStr);
};

class TInfConsultaLinkNFSe {
 public:
  fiscal::TDateTime Competencia = 0, DtEmissao = 0;
  std::string NumeroNFSe, SerieNFSe;
  int NumeroRps = 0;
  std::string SerieRps, TipoRps;
  int Pagina = 0;
  bool LerFromIni(std::string_view AIniStr);
};

class TInfCancelamento {
 public:
  std::string NumeroNFSe, SerieNFSe, ChaveNFSe;
  fiscal::TDateTime DataEmissaoNFSe = 0;
  std::string CodCancelamento, MotCancelamento, NumeroLote;
  int NumeroRps = 0;
  std::string SerieRps;
  double ValorNFSe = 0;
  std::string CodVerificacao, email, NumeroNFSeSubst, SerieNFSeSubst, CodServ;
  bool LerFromIni(std::string_view AIniStr);
};

class TpedRegEvento {
 public:
  std::string ID;
  int tpAmb = 0;
  std::string verAplic;
  fiscal::TDateTime dhEvento = 0;
  std::string chNFSe;
  int nPedRegEvento = 0;
  TtpEvento tpEvento = teCancelamento;
  int cMotivo = 0;
  std::string xMotivo, chSubstituta;
};

class TInfEvento {
 public:
  std::string verAplic;
  int ambGer = 0;
  int nSeqEvento = 0;
  fiscal::TDateTime dhProc = 0;
  std::string nDFe;
  TpedRegEvento pedRegEvento;
  // Fills only pedRegEvento.
  bool LerFromIni(std::string_view AIniStr);
};

// ---------------------------------------------------------------- responses

class TNFSeWebserviceResponse {
 public:
  TNFSeWebserviceResponse() = default;
  virtual ~TNFSeWebserviceResponse() = default;
  TNFSeWebserviceResponse(const TNFSeWebserviceResponse&) = delete;
  TNFSeWebserviceResponse& operator=(const TNFSeWebserviceResponse&) = delete;

  // Empties the reply data and the three lists; DataCanc and CodigoVerificacao are kept.
  virtual void Clear();

  std::string Situacao, DescSituacao, NumeroLote;
  bool Sucesso = false;
  std::string NumeroNota, SerieNota;
  fiscal::TDateTime Data = 0;
  fiscal::TDateTime DataCanc = 0;
  std::string idNota, Link, Protocolo, NumeroRps, SerieRps, CodigoVerificacao, idEvento;
  TtpEvento tpEvento = teCancelamento;
  int nSeqEvento = 0;
  TNFSeEventoCollection Alertas;
  TNFSeEventoCollection Erros;
  TNFSeResumoCollection Resumos;
  std::string EnvelopeEnvio, EnvelopeRetorno;
  std::string ArquivoEnvio, ArquivoRetorno;
  std::string HtmlRetorno;
  // The HTTP status the reply came with (0: no reply, or a transport without one).
  int CodigoHttp = 0;

  // Same storage as ArquivoEnvio / ArquivoRetorno.
  std::string& XmlEnvio() { return ArquivoEnvio; }
  const std::string& XmlEnvio() const { return ArquivoEnvio; }
  std::string& XmlRetorno() { return ArquivoRetorno; }
  const std::string& XmlRetorno() const { return ArquivoRetorno; }
};

class TNFSeEmiteResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  int MaxRps = 0, MinRps = 0;
  TmodoEnvio ModoEnvio = meAutomatico;
  std::string CodigoVerificacao;  // own field, hides the base's
  std::string NomeArq;
};

class TNFSeConsultaSituacaoResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
};

class TNFSeConsultaLoteRpsResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaLoteRpsResponse() { Clear(); }
  void Clear() override;
  std::string CodigoVerificacao;
  // The platform refused the batch's RPS itself: the batch processed with errors (its situation), or an
  // error that names an RPS of the batch. Any other answer that numbers nothing (an error of the query,
  // no answer, a batch not processed yet) leaves the batch waiting on its protocol.
  bool Recusado = false;
  // Not refused, and the platform's own situation of the batch (its situation query's, or the one its
  // batch query states) says it is not processed yet: whatever else the query answered is no refusal.
  bool EmProcessamento = false;
};

class TNFSeCancelamento {
 public:
  fiscal::TDateTime DataHora = 0;
  std::string Motivo;
  bool Cancelada() const;
};

class TNFSeConsultaNFSeporRpsResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaNFSeporRpsResponse() : Cancelamento(std::make_unique<TNFSeCancelamento>()) {}
  void Clear() override;
  std::string NumeroRps, SerieRps, TipoRps, CodigoVerificacao;
  std::unique_ptr<TNFSeCancelamento> Cancelamento;
  std::string NumNotaSubstituidora;
  // The platform's own reply says it holds no NFS-e for the RPS (its documented not-found state or
  // code): set only by a reader whose platform states it so, never guessed from a message's words.
  bool NaoEncontrada = false;
};

class TNFSeConsultaNFSeResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaNFSeResponse() { Clear(); }
  void Clear() override;
  TMetodo Metodo = tmConsultarNFSe;
  std::unique_ptr<TInfConsultaNFSe> InfConsultaNFSe;
};

class TNFSeConsultaLinkNFSeResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaLinkNFSeResponse() { Clear(); }
  void Clear() override;
  TMetodo Metodo = tmConsultarLinkNFSe;
  std::unique_ptr<TInfConsultaLinkNFSe> InfConsultaLinkNFSe;
};

struct TNotasCanceladasCollectionItem {
  std::string NumeroNota, CodigoVerficacao, InscricaoMunicipalPrestador, CpfCnpjPrestador;
};

class TNotasCanceladasCollection : public fiscal::TFiscalObjectList<TNotasCanceladasCollectionItem> {
 public:
  using TFiscalObjectList::Add;
  TNotasCanceladasCollectionItem& New() { return TFiscalObjectList::New(); }
  TNotasCanceladasCollectionItem& Add() { return New(); }
};

class TRetCancelamento {
 public:
  std::string NumeroLote, Situacao;
  fiscal::TDateTime DataHora = 0;
  std::string MsgCanc, Sucesso, Link, NumeroNota;
  TPedidoCancelamento Pedido;
  TNotasCanceladasCollection NotasCanceladas;
};

class TNFSeCancelaNFSeResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeCancelaNFSeResponse() { TNFSeCancelaNFSeResponse::Clear(); }
  void Clear() override;
  std::string CodigoVerificacao;
  std::unique_ptr<TInfCancelamento> InfCancelamento;
  std::unique_ptr<TRetCancelamento> RetCancelamento;
};

class TNFSeSubstituiNFSeResponse : public TNFSeCancelaNFSeResponse {
 public:
  std::string NumeroRps, SerieRps, TipoRps, CodigoVerificacao;
  std::string PedCanc, NumNotaSubstituida, NumNotaSubstituidora;
};

class TNFSeGerarTokenResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::string Token;
  fiscal::TDateTime DataExpiracao = 0;
};

class TNFSeAbreSessaoResponse : public TNFSeWebserviceResponse {
 public:
  std::string HashIdent;
};

class TNFSeFechaSessaoResponse : public TNFSeWebserviceResponse {
 public:
  std::string HashIdent;
};

class TNFSeEnviarEventoResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeEnviarEventoResponse() : InfEvento(std::make_unique<TInfEvento>()) {}
  void Clear() override;
  std::string Token;
  fiscal::TDateTime DataExpiracao = 0;
  std::unique_ptr<TInfEvento> InfEvento;  // kept across Clear
};

class TNFSeConsultarEventoResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::string ChaveNFSe;
};

class TNFSeConsultarDFeResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::int64_t NSU = 0;
  std::string ChaveNFSe;
};

class TNFSeConsultarParamResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  TParamMunic tpParamMunic = pmAliquota;
  int CodigoMunicipio = 0;
  std::string CodigoServico;
  fiscal::TDateTime Competencia = 0;
  std::string NumeroBeneficio;
  std::vector<std::string> Parametros;
};

class TNFSeConsultarSeqRpsResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::string CodCid, IMPrestador, CPFCNPJRemetente;
  int NroUltimoRps = 0;
};

// Scratch record handed from an adapter's prepare step to its message step.
class TNFSeParamsResponse {
 public:
  std::string Xml, TagEnvio, Prefixo, Prefixo2, NameSpace, NameSpace2, IdAttr, Versao, Serie, Motivo,
      CodigoVerificacao;
  void Clear() { *this = TNFSeParamsResponse(); }
};

// The component's set of per-operation responses.
class TWebServices {
 public:
  TNFSeEmiteResponse Gerar;
  TNFSeEmiteResponse Emite;
  TNFSeConsultaSituacaoResponse ConsultaSituacao;
  TNFSeConsultaLoteRpsResponse ConsultaLoteRps;
  TNFSeConsultaNFSeporRpsResponse ConsultaNFSeporRps;
  TNFSeConsultaNFSeResponse ConsultaNFSe;
  TNFSeConsultaLinkNFSeResponse ConsultaLinkNFSe;
  TNFSeCancelaNFSeResponse CancelaNFSe;
  TNFSeSubstituiNFSeResponse SubstituiNFSe;
  TNFSeGerarTokenResponse GerarToken;
  TNFSeEnviarEventoResponse EnviarEvento;
  TNFSeConsultarEventoResponse ConsultarEvento;
  TNFSeConsultarDFeResponse ConsultarDFe;
  TNFSeConsultarParamResponse ConsultarParam;
  TNFSeConsultarSeqRpsResponse ConsultarSeqRps;
};

}  // namespace nfse
