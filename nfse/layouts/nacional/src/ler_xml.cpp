#include "nfse/nacional/ler_xml.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/provedor.h"
#include "pk/ascii.h"

namespace nfse {

using fiscal::tcDat;
using fiscal::tcDatHor;
using fiscal::tcDe2;
using fiscal::tcInt;

namespace {

using TNode = fiscal::TFiscalXmlNode;

double Decimal(const TNode& pai, const char* nome) { return TNFSeRClass::ObterFilho(pai, nome, tcDe2).AsFloat(); }
long long Inteiro(const TNode& pai, const char* nome) { return TNFSeRClass::ObterFilho(pai, nome, tcInt).AsInteger(); }
fiscal::TDateTime Data(const TNode& pai, const char* nome, fiscal::TFiscalTipoCampo tipo = tcDat) {
  return TNFSeRClass::ObterFilho(pai, nome, tipo).AsDateTime();
}
std::string Texto(const TNode& pai, const char* nome) { return TNFSeRClass::Texto(pai, nome); }

// The text of "CNPJ", or of "CPF" when that is empty.
std::string CnpjCpf(const TNode& pai) {
  std::string d = Texto(pai, "CNPJ");
  return d.empty() ? Texto(pai, "CPF") : d;
}

template <class E, class F>
E Codigo(F conversor, const std::string& texto) {
  bool ok = false;
  return conversor(ok, texto);
}

}  // namespace

void TNFSeR_PadraoNacional::Municipio(const std::string& codigo, std::string& nome, std::string& uf) const {
  const std::string d = fiscal::OnlyNumber(codigo);
  nome.clear();
  uf.clear();
  if (d.empty() || d.size() > 9) return;
  ObterMunicipioUF(std::stoi(d), uf, nome);
}

bool TNFSeR_PadraoNacional::LerXml() {
  Configurar();
  FpQuebradeLinha = Owner().ConfigGeral().QuebradeLinha;
  if (Arquivo.empty()) throw fiscal::EFiscalDFeException("Arquivo xml não carregado.");
  PrepararTabServicos(true);
  CarregarArquivo();
  const TNode raiz = Document().Root();
  if (!raiz) throw fiscal::EFiscalDFeException("Arquivo xml vazio.");
  // The kind is the root element's: a description that happens to hold "NFSe " is no NFS-e.
  tpXML = raiz.LocalName() == "NFSe" ? txmlNFSe : txmlRPS;
  const bool ok = tpXML == txmlNFSe ? LerXmlNfse(raiz) : LerXmlRps(raiz);
  Document().Clear();
  return ok;
}

bool TNFSeR_PadraoNacional::LerXmlNfse(const TNode& raiz) {
  if (!raiz.FindAnyNs("infNFSe")) return false;
  LerInfNFSe(raiz);
  LerCampoLink();
  return true;
}

bool TNFSeR_PadraoNacional::LerXmlRps(const TNode& raiz) {
  // Only a DPS: an event, a request or a reply is no document this reader takes.
  if (!raiz.FindAnyNs("infDPS")) return false;
  LerInfDPS(raiz);
  return true;
}

// ------------------------------------------------------------------------------ NFS-e

void TNFSeR_PadraoNacional::LerInfNFSe(const TNode& pai) {
  const TNode inf = pai.FindAnyNs("infNFSe");
  if (!inf) return;
  auto& n = *NFSe;
  auto& i = n.infNFSe;
  i.ID = fiscal::OnlyNumber(inf.GetAttribute("Id"));
  i.xLocEmi = Texto(inf, "xLocEmi");
  i.xLocPrestacao = Texto(inf, "xLocPrestacao");
  i.nNFSe = Texto(inf, "nNFSe");
  i.cLocIncid = static_cast<std::int32_t>(Inteiro(inf, "cLocIncid"));
  i.xLocIncid = Texto(inf, "xLocIncid");
  i.xTribNac = Texto(inf, "xTribNac");
  i.xTribMun = Texto(inf, "xTribMun");
  i.xNBS = Texto(inf, "xNBS");
  i.verAplic = Texto(inf, "verAplic");
  i.ambGer = Codigo<TambGer>(StrToambGer, Texto(inf, "ambGer"));
  i.tpEmis = Codigo<TtpEmis>(StrTotpEmis, Texto(inf, "tpEmis"));
  i.procEmi = Codigo<TprocEmi>(StrToprocEmi, Texto(inf, "procEmi"));
  i.cStat = static_cast<std::int32_t>(Inteiro(inf, "cStat"));
  i.dhProc = Data(inf, "dhProc", tcDatHor);
  i.nDFSe = Texto(inf, "nDFSe");
  n.Servico.MunicipioIncidencia = i.cLocIncid;
  n.Servico.xMunicipioIncidencia = i.xLocIncid;

  LerEmitente(inf);
  LerValoresNFSe(inf);
  if (const TNode dps = inf.FindAnyNs("DPS")) LerInfDPS(dps);

  n.Numero = i.nNFSe;
  n.CodigoVerificacao = i.ID;
  // The access key is what the national public-query link carries.
  if (n.ChaveAcesso.empty()) n.ChaveAcesso = i.ID;

  auto& v = n.Servico.Valores;
  v.BaseCalculo = v.ValorServicos - v.ValorDeducoes - v.DescontoIncondicionado;
  v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
  v.ValorLiquidoNfse = v.ValorServicos - v.RetencoesFederais - v.OutrasRetencoes - v.ValorIssRetido -
                       v.DescontoIncondicionado - v.DescontoCondicionado;
  v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
}

void TNFSeR_PadraoNacional::LerEmitente(const TNode& pai) {
  const TNode e = pai.FindAnyNs("emit");
  if (!e) return;
  auto& n = *NFSe;
  auto& em = n.infNFSe.emit;
  em.Identificacao.CpfCnpj = CnpjCpf(e);
  em.Identificacao.InscricaoMunicipal = Texto(e, "IM");
  em.RazaoSocial = Texto(e, "xNome");
  em.NomeFantasia = Texto(e, "xFant");
  if (const TNode end = e.FindAnyNs("enderNac")) {
    auto& a = em.Endereco;
    a.Endereco = Texto(end, "xLgr");
    a.Numero = Texto(end, "nro");
    a.Complemento = Texto(end, "xCpl");
    a.Bairro = Texto(end, "xBairro");
    a.CodigoMunicipio = Texto(end, "cMun");
    a.UF = Texto(end, "UF");
    a.CEP = Texto(end, "CEP");
    std::string nome, uf;
    Municipio(a.CodigoMunicipio, nome, uf);
    a.xMunicipio = nome;
    if (a.UF.empty()) a.UF = uf;
  }
  em.Contato.Telefone = Texto(e, "fone");
  em.Contato.Email = Texto(e, "email");

  // The issuer is the provider of the service.
  auto& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = em.Identificacao.CpfCnpj;
  p.IdentificacaoPrestador.InscricaoMunicipal = em.Identificacao.InscricaoMunicipal;
  p.RazaoSocial = em.RazaoSocial;
  p.NomeFantasia = em.NomeFantasia;
  p.Endereco.Endereco = em.Endereco.Endereco;
  p.Endereco.Numero = em.Endereco.Numero;
  p.Endereco.Complemento = em.Endereco.Complemento;
  p.Endereco.Bairro = em.Endereco.Bairro;
  p.Endereco.UF = em.Endereco.UF;
  p.Endereco.CEP = em.Endereco.CEP;
  p.Endereco.CodigoMunicipio = em.Endereco.CodigoMunicipio;
  p.Endereco.xMunicipio = em.Endereco.xMunicipio;
  p.Contato.Telefone = em.Contato.Telefone;
  p.Contato.Email = em.Contato.Email;
}

void TNFSeR_PadraoNacional::LerValoresNFSe(const TNode& pai) {
  const TNode val = pai.FindAnyNs("valores");
  if (!val) return;
  auto& n = *NFSe;
  auto& v = n.infNFSe.valores;
  v.vCalcDR = Decimal(val, "vCalcDR");
  v.tpBM = Texto(val, "tpBM");
  v.vCalcBM = Decimal(val, "vCalcBM");
  v.BaseCalculo = Decimal(val, "vBC");
  v.Aliquota = Decimal(val, "pAliqAplic");
  v.ValorIss = Decimal(val, "vISSQN");
  v.vTotalRet = Decimal(val, "vTotalRet");
  v.ValorLiquidoNfse = Decimal(val, "vLiq");
  n.OutrasInformacoes = RestaurarQuebras(Texto(val, "xOutInf"));
  n.Servico.Valores.Aliquota = v.Aliquota;
  n.Servico.Valores.ValorIss = v.ValorIss;
}

// ------------------------------------------------------------------------------ DPS

void TNFSeR_PadraoNacional::LerInfDPS(const TNode& pai) {
  const TNode inf = pai.FindAnyNs("infDPS");
  if (!inf) return;
  auto& n = *NFSe;
  n.InfID.ID = fiscal::OnlyNumber(inf.GetAttribute("Id"));
  n.DataEmissao = Data(inf, "dhEmi", tcDatHor);
  n.verAplic = Texto(inf, "verAplic");
  n.IdentificacaoRps.Serie = Texto(inf, "serie");
  n.IdentificacaoRps.Numero = Texto(inf, "nDPS");
  n.Competencia = Data(inf, "dCompet");
  n.tpEmit = Codigo<TtpEmit>(StrTotpEmit, Texto(inf, "tpEmit"));

  LerSubstituicao(inf);
  LerPrestador(inf);
  if (const TNode t = inf.FindAnyNs("toma"))
    LerPessoa(t, n.Tomador.IdentificacaoTomador, n.Tomador.RazaoSocial, n.Tomador.Endereco, n.Tomador.Contato);
  if (const TNode i = inf.FindAnyNs("interm"))
    LerPessoa(i, n.Intermediario.Identificacao, n.Intermediario.RazaoSocial, n.Intermediario.Endereco,
              n.Intermediario.Contato);
  LerServico(inf);
  LerValores(inf);
}

void TNFSeR_PadraoNacional::LerSubstituicao(const TNode& pai) {
  const TNode s = pai.FindAnyNs("subst");
  if (!s) return;
  auto& n = *NFSe;
  n.subst.chSubstda = Texto(s, "chSubstda");
  n.subst.cMotivo = Codigo<TcMotivo>(StrTocMotivo, Texto(s, "cMotivo"));
  n.subst.xMotivo = Texto(s, "xMotivo");
  // The NFS-e number inside the access key.
  n.NfseSubstituida = n.subst.chSubstda.size() > 23 ? n.subst.chSubstda.substr(23, 13) : std::string();
  n.OutrasInformacoes += "\r\nChave da NFSe Substituida: " + n.subst.chSubstda;
}

void TNFSeR_PadraoNacional::LerPrestador(const TNode& pai) {
  const TNode p = pai.FindAnyNs("prest");
  if (!p) return;
  // An NFS-e has filled the provider from its issuer already: only what is still empty is taken.
  auto& pr = NFSe->Prestador;
  auto& id = pr.IdentificacaoPrestador;
  if (id.CpfCnpj.empty()) id.CpfCnpj = CnpjCpf(p);
  if (id.CpfCnpj.empty()) id.Nif = Texto(p, "NIF");
  if (id.Nif.empty()) id.cNaoNIF = Codigo<TNaoNIF>(StrToNaoNIF, Texto(p, "cNaoNIF"));
  id.CAEPF = Texto(p, "CAEPF");
  if (id.InscricaoMunicipal.empty()) id.InscricaoMunicipal = Texto(p, "IM");
  if (pr.RazaoSocial.empty()) pr.RazaoSocial = Texto(p, "xNome");

  auto preencher = [](std::string& campo, const std::string& valor) {
    if (campo.empty()) campo = valor;
  };
  if (const TNode e = p.FindAnyNs("end")) {
    auto& a = pr.Endereco;
    if (const TNode nac = e.FindAnyNs("endNac")) {
      preencher(a.CodigoMunicipio, Texto(nac, "cMun"));
      preencher(a.CEP, Texto(nac, "CEP"));
      std::string nome, uf;
      Municipio(a.CodigoMunicipio, nome, uf);
      a.xMunicipio = nome;
      preencher(a.UF, uf);
    }
    if (const TNode ext = e.FindAnyNs("endExt")) {
      if (a.CodigoPais == 0) a.CodigoPais = SiglaToCodigoPais(Texto(ext, "cPais"));
      preencher(a.CEP, Texto(ext, "cEndPost"));
      preencher(a.xMunicipio, Texto(ext, "xCidade"));
      preencher(a.UF, Texto(ext, "xEstProvReg"));
    }
    preencher(a.Endereco, Texto(e, "xLgr"));
    preencher(a.Numero, Texto(e, "nro"));
    preencher(a.Complemento, Texto(e, "xCpl"));
    preencher(a.Bairro, Texto(e, "xBairro"));
  }
  preencher(pr.Contato.Telefone, Texto(p, "fone"));
  preencher(pr.Contato.Email, Texto(p, "email"));

  if (const TNode r = p.FindAnyNs("regTrib")) {
    auto& n = *NFSe;
    n.OptanteSN = Codigo<TOptanteSN>(StrToOptanteSN, Texto(r, "opSimpNac"));
    n.RegimeApuracaoSN = Codigo<TRegimeApuracaoSN>(StrToRegimeApuracaoSN, Texto(r, "regApTribSN"));
    bool ok = false;
    n.RegimeEspecialTributacao = Owner().StrToRegimeEspecialTributacao(ok, Texto(r, "regEspTrib"));
  }
}

void TNFSeR_PadraoNacional::LerPessoa(const TNode& no, TIdentificacao& id, std::string& razao, TEndereco& end,
                                      TContato& contato) {
  id.CpfCnpj = CnpjCpf(no);
  if (id.CpfCnpj.empty()) id.Nif = Texto(no, "NIF");
  if (id.Nif.empty()) id.cNaoNIF = Codigo<TNaoNIF>(StrToNaoNIF, Texto(no, "cNaoNIF"));
  id.CAEPF = Texto(no, "CAEPF");
  id.InscricaoMunicipal = Texto(no, "IM");
  razao = Texto(no, "xNome");
  LerEndereco(no, end, false);
  contato.Telefone = Texto(no, "fone");
  contato.Email = Texto(no, "email");
}

void TNFSeR_PadraoNacional::LerEndereco(const TNode& pai, TEndereco& a, bool somenteCMunCEP) {
  const TNode e = pai.FindAnyNs("end");
  if (!e) return;
  if (const TNode nac = e.FindAnyNs("endNac")) {
    a.CodigoMunicipio = Texto(nac, "cMun");
    a.CEP = Texto(nac, "CEP");
    if (!somenteCMunCEP) {
      std::string nome, uf;
      Municipio(a.CodigoMunicipio, nome, uf);
      a.xMunicipio = nome;
      if (a.UF.empty()) a.UF = uf;
    }
  }
  if (const TNode ext = e.FindAnyNs("endExt")) {
    a.CodigoPais = SiglaToCodigoPais(Texto(ext, "cPais"));
    a.CEP = Texto(ext, "cEndPost");
    a.xMunicipio = Texto(ext, "xCidade");
    a.UF = Texto(ext, "xEstProvReg");
  }
  a.Endereco = Texto(e, "xLgr");
  a.Numero = Texto(e, "nro");
  a.Complemento = Texto(e, "xCpl");
  a.Bairro = Texto(e, "xBairro");
}

void TNFSeR_PadraoNacional::LerEnderecoLocal(const TNode& pai, TEndereco& a) {
  const TNode e = pai.FindAnyNs("end");
  if (!e) return;
  a.CEP = Texto(e, "CEP");
  if (const TNode ext = e.FindAnyNs("endExt")) {
    a.CEP = Texto(ext, "cEndPost");
    a.xMunicipio = Texto(ext, "xCidade");
    a.UF = Texto(ext, "xEstProvReg");
  }
  a.Endereco = Texto(e, "xLgr");
  a.Numero = Texto(e, "nro");
  a.Complemento = Texto(e, "xCpl");
  a.Bairro = Texto(e, "xBairro");
}

void TNFSeR_PadraoNacional::LerServico(const TNode& pai) {
  const TNode serv = pai.FindAnyNs("serv");
  if (!serv) return;
  auto& n = *NFSe;
  auto& s = n.Servico;

  if (const TNode loc = serv.FindAnyNs("locPrest")) {
    s.CodigoMunicipio = Texto(loc, "cLocPrestacao");
    s.CodigoPais = SiglaToCodigoPais(Texto(loc, "cPaisPrestacao"));
    std::string nome, uf;
    Municipio(s.CodigoMunicipio, nome, uf);
    s.MunicipioPrestacaoServico = nome + "/" + uf;
  }
  if (const TNode c = serv.FindAnyNs("cServ")) {
    s.ItemListaServico = Texto(c, "cTribNac");
    s.xItemListaServico = ObterDescricaoServico(s.ItemListaServico);
    s.CodigoTributacaoMunicipio = Texto(c, "cTribMun");
    s.Discriminacao = RestaurarQuebras(Texto(c, "xDescServ"));
    LerItensDiscriminacao(s.Discriminacao);
    s.CodigoNBS = Texto(c, "cNBS");
    s.CodigoInterContr = Texto(c, "cIntContrib");
  }
  if (const TNode c = serv.FindAnyNs("comExt")) {
    auto& x = s.comExt;
    x.mdPrestacao = Codigo<TmdPrestacao>(StrTomdPrestacao, Texto(c, "mdPrestacao"));
    x.vincPrest = Codigo<TvincPrest>(StrTovincPrest, Texto(c, "vincPrest"));
    x.tpMoeda = static_cast<std::int32_t>(Inteiro(c, "tpMoeda"));
    x.vServMoeda = Decimal(c, "vServMoeda");
    x.mecAFComexP = Codigo<TmecAFComexP>(StrTomecAFComexP, Texto(c, "mecAFComexP"));
    x.mecAFComexT = Codigo<TmecAFComexT>(StrTomecAFComexT, Texto(c, "mecAFComexT"));
    x.movTempBens = Codigo<TMovTempBens>(StrToMovTempBens, Texto(c, "movTempBens"));
    x.nDI = Texto(c, "nDI");
    x.nRE = Texto(c, "nRE");
    x.mdic = static_cast<std::int32_t>(Inteiro(c, "mdic"));
  }
  if (const TNode l = serv.FindAnyNs("lsadppu")) {
    s.Locacao.categ = Codigo<Tcateg>(StrTocateg, Texto(l, "categ"));
    s.Locacao.objeto = Codigo<Tobjeto>(StrToobjeto, Texto(l, "objeto"));
    s.Locacao.extensao = Texto(l, "extensao");
    s.Locacao.nPostes = static_cast<std::int32_t>(Inteiro(l, "nPostes"));
  }
  if (const TNode o = serv.FindAnyNs("obra")) {
    n.ConstrucaoCivil.CodigoObra = Texto(o, "cObra");
    n.ConstrucaoCivil.inscImobFisc = Texto(o, "inscImobFisc");
    LerEnderecoLocal(o, n.ConstrucaoCivil.Endereco);
  }
  if (const TNode e = serv.FindAnyNs("atvEvento")) {
    s.Evento.xNome = Texto(e, "xNome");
    s.Evento.dtIni = Data(e, "dtIni");
    s.Evento.dtFim = Data(e, "dtFim");
    s.Evento.idAtvEvt = Texto(e, "idAtvEvt");
    LerEnderecoLocal(e, s.Evento.Endereco);
  }
  if (const TNode r = serv.FindAnyNs("explRod")) {
    auto& x = s.ExplRod;
    x.categVeic = Codigo<TcategVeic>(StrTocategVeic, Texto(r, "categVeic"));
    x.nEixos = static_cast<std::int32_t>(Inteiro(r, "nEixos"));
    x.rodagem = Codigo<Trodagem>(StrTorodagem, Texto(r, "rodagem"));
    x.sentido = Texto(r, "sentido");
    x.placa = Texto(r, "placa");
    x.codAcessoPed = Texto(r, "codAcessoPed");
    x.codContrato = Texto(r, "codContrato");
  }
  if (const TNode i = serv.FindAnyNs("infoCompl")) {
    s.infoCompl.idDocTec = Texto(i, "idDocTec");
    s.infoCompl.docRef = Texto(i, "docRef");
    s.infoCompl.xInfComp = Texto(i, "xInfComp");
  }
}

// ------------------------------------------------------------------------------ values

void TNFSeR_PadraoNacional::LerValores(const TNode& pai) {
  const TNode val = pai.FindAnyNs("valores");
  if (!val) return;
  auto& v = NFSe->Servico.Valores;
  if (const TNode p = val.FindAnyNs("vServPrest")) {
    v.ValorRecebido = Decimal(p, "vReceb");
    v.ValorServicos = Decimal(p, "vServ");
  }
  if (const TNode d = val.FindAnyNs("vDescCondIncond")) {
    v.DescontoIncondicionado = Decimal(d, "vDescIncond");
    v.DescontoCondicionado = Decimal(d, "vDescCond");
  }
  if (const TNode d = val.FindAnyNs("vDedRed")) {
    v.AliquotaDeducoes = Decimal(d, "pDR");
    v.ValorDeducoes = Decimal(d, "vDR");
    LerDocumentos(d);
  }
  if (const TNode t = val.FindAnyNs("trib")) {
    LerTribMun(t);
    LerTribFed(t);
    LerTotTrib(t);
  }
}

void TNFSeR_PadraoNacional::LerDocumentos(const TNode& pai) {
  const TNode docs = pai.FindAnyNs("documentos");
  if (!docs) return;
  auto& lista = NFSe->Servico.Valores.DocDeducao;
  // The document's list replaces the invoice's: reading the returned NFS-e into the invoice that
  // was sent must not list each document twice.
  lista.Clear();
  for (const TNode& d : docs.FindAllAnyNs("docDedRed")) {
    auto& item = lista.New();
    item.chNFSe = Texto(d, "chNFSe");
    item.chNFe = Texto(d, "chNFe");
    if (const TNode m = d.FindAnyNs("NFSeMun")) {
      item.NFSeMun.cMunNFSeMun = Texto(m, "cMunNFSeMun");
      item.NFSeMun.nNFSeMun = Texto(m, "nNFSeMun");
      item.NFSeMun.cVerifNFSeMun = Texto(m, "cVerifNFSeMun");
    }
    if (const TNode nf = d.FindAnyNs("NFNFS")) {
      item.NFNFS.nNFS = Texto(nf, "nNFS");
      item.NFNFS.modNFS = Texto(nf, "modNFS");
      item.NFNFS.serieNFS = Texto(nf, "serieNFS");
    }
    item.nDocFisc = Texto(d, "nDocFisc");
    item.nDoc = Texto(d, "nDoc");
    item.tpDedRed = Codigo<TtpDedRed>(StrTotpDedRed, Texto(d, "tpDedRed"));
    item.xDescOutDed = Texto(d, "xDescOutDed");
    item.dtEmiDoc = Data(d, "dtEmiDoc");
    item.vDedutivelRedutivel = Decimal(d, "vDedutivelRedutivel");
    item.vDeducaoReducao = Decimal(d, "vDeducaoReducao");
    if (const TNode f = d.FindAnyNs("fornec")) {
      auto& fo = item.fornec;
      fo.Identificacao.CpfCnpj = CnpjCpf(f);
      if (fo.Identificacao.CpfCnpj.empty()) fo.Identificacao.Nif = Texto(f, "NIF");
      if (fo.Identificacao.Nif.empty()) fo.Identificacao.cNaoNIF = Codigo<TNaoNIF>(StrToNaoNIF, Texto(f, "cNaoNIF"));
      fo.Identificacao.CAEPF = Texto(f, "CAEPF");
      fo.Identificacao.InscricaoMunicipal = Texto(f, "IM");
      fo.RazaoSocial = Texto(f, "xNome");
      LerEndereco(f, fo.Endereco, true);
      fo.Contato.Telefone = Texto(f, "fone");
      fo.Contato.Email = Texto(f, "email");
    }
  }
}

void TNFSeR_PadraoNacional::LerTribMun(const TNode& pai) {
  const TNode t = pai.FindAnyNs("tribMun");
  if (!t) return;
  auto& n = *NFSe;
  auto& v = n.Servico.Valores;
  auto& m = v.tribMun;
  m.tribISSQN = Codigo<TtribISSQN>(StrTotribISSQN, Texto(t, "tribISSQN"));
  m.cPaisResult = SiglaToCodigoPais(Texto(t, "cPaisResult"));
  if (const TNode bm = t.FindAnyNs("BM")) {
    m.tpBM = Codigo<TtpBM>(StrTotpBM, Texto(bm, "tpBM"));
    m.nBM = Texto(bm, "nBM");
    m.vRedBCBM = Decimal(bm, "vRedBCBM");
    m.pRedBCBM = Decimal(bm, "pRedBCBM");
  }
  if (const TNode s = t.FindAnyNs("exigSusp")) {
    m.tpSusp = Codigo<TtpSusp>(StrTotpSusp, Texto(s, "tpSusp"));
    m.nProcesso = Texto(s, "nProcesso");
  }
  m.tpImunidade = Codigo<TtpImunidade>(StrTotpImunidade, Texto(t, "tpImunidade"));
  m.pAliq = Decimal(t, "pAliq");
  m.tpRetISSQN = Codigo<TtpRetISSQN>(StrTotpRetISSQN, Texto(t, "tpRetISSQN"));
  if (m.tpRetISSQN != trNaoRetido) {
    v.IssRetido = stRetencao;
    v.ValorIssRetido = n.infNFSe.valores.ValorIss;
  } else {
    v.IssRetido = stNormal;
    v.ValorIssRetido = 0;
  }
}

void TNFSeR_PadraoNacional::LerTribFed(const TNode& pai) {
  const TNode t = pai.FindAnyNs("tribFed");
  if (!t) return;
  auto& v = NFSe->Servico.Valores;
  auto& f = v.tribFed;
  if (const TNode pc = t.FindAnyNs("piscofins")) {
    f.CST = Codigo<TCST>(StrToCST, Texto(pc, "CST"));
    f.vBCPisCofins = Decimal(pc, "vBCPisCofins");
    f.pAliqPis = Decimal(pc, "pAliqPis");
    f.pAliqCofins = Decimal(pc, "pAliqCofins");
    f.vPis = Decimal(pc, "vPis");
    f.vCofins = Decimal(pc, "vCofins");
    f.tpRetPisCofins = Codigo<TtpRetPisCofins>(StrTotpRetPisCofins, Texto(pc, "tpRetPisCofins"));
    v.ValorPis = f.vPis;
    v.ValorCofins = f.vCofins;
  }
  f.vRetCP = Decimal(t, "vRetCP");
  f.vRetIRRF = Decimal(t, "vRetIRRF");
  f.vRetCSLL = Decimal(t, "vRetCSLL");
  v.ValorIr = f.vRetIRRF;
  v.ValorCsll = f.vRetCSLL;
  v.ValorInss = f.vRetCP;
}

void TNFSeR_PadraoNacional::LerTotTrib(const TNode& pai) {
  const TNode t = pai.FindAnyNs("totTrib");
  if (!t) return;
  auto& tt = NFSe->Servico.Valores.totTrib;
  if (const TNode v = t.FindAnyNs("vTotTrib")) {
    tt.vTotTribFed = Decimal(v, "vTotTribFed");
    tt.vTotTribEst = Decimal(v, "vTotTribEst");
    tt.vTotTribMun = Decimal(v, "vTotTribMun");
  }
  if (const TNode p = t.FindAnyNs("pTotTrib")) {
    tt.pTotTribFed = Decimal(p, "pTotTribFed");
    tt.pTotTribEst = Decimal(p, "pTotTribEst");
    tt.pTotTribMun = Decimal(p, "pTotTribMun");
  }
  tt.indTotTrib = Codigo<TindTotTrib>(StrToindTotTrib, Texto(t, "indTotTrib"));
  tt.pTotTribSN = Decimal(t, "pTotTribSN");
}

}  // namespace nfse
