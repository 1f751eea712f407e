#include "nfse/nacional/gravar_xml.h"

#include "fiscal/text.h"
#include "nfse/conversao.h"
#include "nfse/nacional/provedor.h"
#include "nfse/provedor.h"
#include "pk/ascii.h"
#include "pk/documentos.h"

namespace nfse {

using fiscal::tcDat;
using fiscal::tcDe2;
using fiscal::tcInt;
using fiscal::tcStr;
using TNode = fiscal::TFiscalXmlNode;

namespace {

// Left-padded with zeros to `largura`, or cut to its first `largura` characters.
std::string Ajustar(const std::string& s, size_t largura) {
  if (s.size() >= largura) return s.substr(0, largura);
  return std::string(largura - s.size(), '0') + s;
}

std::string PreencherZeros(const std::string& s, size_t largura) {
  return s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}

}  // namespace

std::string TNFSeW_PadraoNacional::GerarIdDPS(const std::string& codigoMunicipio, const std::string& cpfCnpj,
                                              const std::string& serie, const std::string& numero) {
  const std::string doc = fiscal::OnlyNumber(cpfCnpj);
  return Ajustar(pk::trimBlanks(codigoMunicipio), 7) + (doc.size() == 11 ? "1" : "2") + Ajustar(doc, 14) +
         Ajustar(pk::trimBlanks(serie), 5) + Ajustar(pk::trimBlanks(numero), 15);
}

TNode TNFSeW_PadraoNacional::No(fiscal::TFiscalTipoCampo tipo, const char* tag, int min, int max, int ocorrencia,
                                const fiscal::TFiscalValor& valor) {
  return AdicionarNo(tipo, "#1", tag, min, max, ocorrencia, valor);
}

TNode TNFSeW_PadraoNacional::Grupo(const char* nome) { return CriarElemento(nome); }

bool TNFSeW_PadraoNacional::GerarXml() {
  Configurar();
  IniciarDocumento();

  FpVersao = VersaoNFSeToTexto(VersaoNFSe);
  auto& n = *NFSe;
  n.InfID.ID = "DPS" + GerarIdDPS(n.Prestador.Endereco.CodigoMunicipio, n.Prestador.IdentificacaoPrestador.CpfCnpj,
                                  n.IdentificacaoRps.Serie, n.IdentificacaoRps.Numero);

  TNode raiz = CriarElemento("DPS");
  raiz.SetNamespace(Owner().ConfigMsgDados().LoteRps.xmlns);
  raiz.SetAttribute("versao", FpVersao);
  Document().SetRoot(raiz);
  raiz.AppendChild(GerarInfDPS());
  return true;
}

TNode TNFSeW_PadraoNacional::GerarInfDPS() {
  auto& n = *NFSe;
  TNode inf = Grupo("infDPS");
  const std::string& identificador = Owner().ConfigGeral().Identificador;
  if (!identificador.empty()) inf.SetAttribute(identificador, n.InfID.ID);

  inf.AppendChild(No(tcStr, "tpAmb", 1, 1, 1, Ambiente == fiscal::taProducao ? "1" : "2"));
  std::string dhEmi;
  if (n.DataEmissao > 0) {
    auto* nacional = dynamic_cast<TFiscalNFSeProviderPadraoNacional*>(&Owner());
    dhEmi = nacional ? nacional->DataHoraComFuso(n.DataEmissao, n.Prestador.Endereco.UF)
                     : fiscal::DataHoraComFuso(n.DataEmissao, n.Prestador.Endereco.UF);
  }
  inf.AppendChild(No(tcStr, "dhEmi", 25, 25, 1, dhEmi));
  inf.AppendChild(No(tcStr, "verAplic", 1, 20, 1, n.verAplic));
  inf.AppendChild(No(tcInt, "serie", 1, 5, 1, n.IdentificacaoRps.Serie));
  inf.AppendChild(No(tcStr, "nDPS", 15, 15, 1, n.IdentificacaoRps.Numero));
  inf.AppendChild(No(tcDat, "dCompet", 10, 10, 1, n.Competencia));
  inf.AppendChild(No(tcStr, "tpEmit", 1, 1, 1, tpEmitToStr(n.tpEmit)));
  const std::string& cLocEmi = n.tpEmit == teTomador         ? n.Tomador.Endereco.CodigoMunicipio
                               : n.tpEmit == teIntermediario ? n.Intermediario.Endereco.CodigoMunicipio
                                                             : n.Prestador.Endereco.CodigoMunicipio;
  inf.AppendChild(No(tcStr, "cLocEmi", 7, 7, 1, cLocEmi));
  if (!n.subst.chSubstda.empty()) inf.AppendChild(GerarSubstituicao());
  inf.AppendChild(GerarPrestador());
  if (!n.Tomador.RazaoSocial.empty()) inf.AppendChild(GerarTomador());
  if (!n.Intermediario.RazaoSocial.empty()) inf.AppendChild(GerarIntermediario());
  inf.AppendChild(GerarServico());
  inf.AppendChild(GerarValores());
  return inf;
}

TNode TNFSeW_PadraoNacional::GerarSubstituicao() {
  const auto& s = NFSe->subst;
  TNode no = Grupo("subst");
  no.AppendChild(No(tcStr, "chSubstda", 1, 50, 1, s.chSubstda));
  no.AppendChild(No(tcStr, "cMotivo", 2, 2, 1, cMotivoToStr(s.cMotivo)));
  no.AppendChild(No(tcStr, "xMotivo", 15, 255, 0, s.xMotivo));
  return no;
}

// ------------------------------------------------------------------------------ parties

void TNFSeW_PadraoNacional::GerarIdentificacao(TNode& pai, const TIdentificacao& id) {
  if (!id.CpfCnpj.empty()) {
    const std::string d = fiscal::OnlyNumber(id.CpfCnpj);
    if (d.size() > 11 || d.empty()) {
      const std::string cnpj = PreencherZeros(d, 14);
      pai.AppendChild(No(tcStr, "CNPJ", 14, 14, 1, cnpj));
      if (!pk::validCnpj(cnpj)) AdicionarAlerta("#1", "CNPJ", "", "Conteúdo inválido");
    } else {
      const std::string cpf = PreencherZeros(d, 11);
      pai.AppendChild(No(tcStr, "CPF", 11, 11, 1, cpf));
      if (!pk::validCpf(cpf)) AdicionarAlerta("#1", "CPF", "", "Conteúdo inválido");
    }
  } else if (!id.Nif.empty()) {
    pai.AppendChild(No(tcStr, "NIF", 1, 40, 1, id.Nif));
  } else {
    pai.AppendChild(No(tcStr, "cNaoNIF", 1, 1, 1, NaoNIFToStr(id.cNaoNIF)));
  }
  pai.AppendChild(No(tcStr, "CAEPF", 1, 14, 0, id.CAEPF));
  pai.AppendChild(No(tcStr, "IM", 1, 15, 0, id.InscricaoMunicipal));
}

void TNFSeW_PadraoNacional::GerarLogradouro(TNode& end, const TEndereco& e) {
  end.AppendChild(No(tcStr, "xLgr", 1, 255, 1, e.Endereco));
  end.AppendChild(No(tcStr, "nro", 1, 60, 1, e.Numero));
  end.AppendChild(No(tcStr, "xCpl", 1, 156, 0, e.Complemento));
  end.AppendChild(No(tcStr, "xBairro", 1, 60, 1, e.Bairro));
}

TNode TNFSeW_PadraoNacional::GerarEnderecoExterior(const TEndereco& e) {
  TNode ext = Grupo("endExt");
  ext.AppendChild(No(tcStr, "cPais", 2, 2, 1, CodigoPaisToSigla(e.CodigoPais)));
  ext.AppendChild(No(tcStr, "cEndPost", 1, 11, 1, e.CEP));
  ext.AppendChild(No(tcStr, "xCidade", 1, 60, 1, e.xMunicipio));
  ext.AppendChild(No(tcStr, "xEstProvReg", 1, 60, 1, e.UF));
  return ext;
}

TNode TNFSeW_PadraoNacional::GerarPrestador() {
  const auto& p = NFSe->Prestador;
  TNode no = Grupo("prest");
  GerarIdentificacao(no, p.IdentificacaoPrestador);
  no.AppendChild(No(tcStr, "xNome", 1, 300, 0, p.RazaoSocial));
  // The provider's address goes only when someone else issues the DPS.
  if (NFSe->tpEmit != tePrestador && !p.Endereco.Endereco.empty()) {
    TNode end = Grupo("end");
    if (!p.Endereco.CodigoMunicipio.empty()) {
      if (!p.Endereco.CEP.empty()) {
        TNode nac = Grupo("endNac");
        nac.AppendChild(No(tcStr, "cMun", 7, 7, 1, p.Endereco.CodigoMunicipio));
        nac.AppendChild(No(tcStr, "CEP", 8, 8, 1, p.Endereco.CEP));
        end.AppendChild(nac);
      }
    } else {
      end.AppendChild(GerarEnderecoExterior(p.Endereco));
    }
    GerarLogradouro(end, p.Endereco);
    no.AppendChild(end);
  }
  no.AppendChild(No(tcStr, "fone", 6, 20, 0, p.Contato.Telefone));
  no.AppendChild(No(tcStr, "email", 1, 80, 0, p.Contato.Email));
  no.AppendChild(GerarRegTrib());
  return no;
}

TNode TNFSeW_PadraoNacional::GerarRegTrib() {
  const auto& n = *NFSe;
  TNode no = Grupo("regTrib");
  no.AppendChild(No(tcStr, "opSimpNac", 1, 1, 1, OptanteSNToStr(n.OptanteSN)));
  if (n.OptanteSN == osnOptanteMEEPP)
    no.AppendChild(No(tcStr, "regApTribSN", 1, 1, 1, RegimeApuracaoSNToStr(n.RegimeApuracaoSN)));
  no.AppendChild(No(tcStr, "regEspTrib", 1, 1, 1, Owner().RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao)));
  return no;
}

TNode TNFSeW_PadraoNacional::GerarEnderecoPessoa(const TEndereco& e) {
  TNode end = Grupo("end");
  if (!e.CodigoMunicipio.empty()) {
    TNode nac = Grupo("endNac");
    nac.AppendChild(No(tcStr, "cMun", 7, 7, 1, e.CodigoMunicipio));
    nac.AppendChild(No(tcStr, "CEP", 8, 8, 1, e.CEP));
    end.AppendChild(nac);
  } else {
    end.AppendChild(GerarEnderecoExterior(e));
  }
  GerarLogradouro(end, e);
  return end;
}

TNode TNFSeW_PadraoNacional::GerarPessoa(const char* nome, const TIdentificacao& id, const std::string& razao,
                                         const TEndereco& end, const TContato& contato) {
  TNode no = Grupo(nome);
  GerarIdentificacao(no, id);
  no.AppendChild(No(tcStr, "xNome", 1, 300, 1, razao));
  if (!end.CodigoMunicipio.empty() || end.CodigoPais != 0) no.AppendChild(GerarEnderecoPessoa(end));
  no.AppendChild(No(tcStr, "fone", 6, 20, 0, contato.Telefone));
  no.AppendChild(No(tcStr, "email", 1, 80, 0, contato.Email));
  return no;
}

TNode TNFSeW_PadraoNacional::GerarTomador() {
  const auto& t = NFSe->Tomador;
  return GerarPessoa("toma", t.IdentificacaoTomador, t.RazaoSocial, t.Endereco, t.Contato);
}

TNode TNFSeW_PadraoNacional::GerarIntermediario() {
  const auto& i = NFSe->Intermediario;
  return GerarPessoa("interm", i.Identificacao, i.RazaoSocial, i.Endereco, i.Contato);
}

// ------------------------------------------------------------------------------ service

TNode TNFSeW_PadraoNacional::GerarEnderecoLocal(const TEndereco& e) {
  TNode end = Grupo("end");
  if (!e.UF.empty()) {
    TNode ext = Grupo("endExt");
    ext.AppendChild(No(tcStr, "cEndPost", 1, 11, 1, e.CEP));
    ext.AppendChild(No(tcStr, "xCidade", 1, 60, 1, e.xMunicipio));
    ext.AppendChild(No(tcStr, "xEstProvReg", 1, 60, 1, e.UF));
    end.AppendChild(ext);
  } else {
    end.AppendChild(No(tcStr, "CEP", 8, 8, 1, e.CEP));
  }
  GerarLogradouro(end, e);
  return end;
}

TNode TNFSeW_PadraoNacional::GerarServico() {
  const auto& s = NFSe->Servico;
  TNode serv = Grupo("serv");

  TNode loc = Grupo("locPrest");
  loc.AppendChild(No(tcStr, "cLocPrestacao", 7, 7, 0, s.CodigoMunicipio));
  if (s.CodigoPais != 0 && s.CodigoPais != 1058)
    loc.AppendChild(No(tcStr, "cPaisPrestacao", 2, 2, 0, CodigoPaisToSigla(s.CodigoPais)));
  serv.AppendChild(loc);

  TNode cServ = Grupo("cServ");
  cServ.AppendChild(No(tcStr, "cTribNac", 6, 6, 1, s.ItemListaServico));
  cServ.AppendChild(No(tcStr, "cTribMun", 3, 3, 0, s.CodigoTributacaoMunicipio));
  cServ.AppendChild(No(tcStr, "xDescServ", 1, 2000, 1, s.Discriminacao));
  cServ.AppendChild(No(tcStr, "cNBS", 9, 9, 0, s.CodigoNBS));
  cServ.AppendChild(No(tcStr, "cIntContrib", 1, 20, 0, s.CodigoInterContr));
  serv.AppendChild(cServ);

  if (s.comExt.vServMoeda > 0) {
    const auto& c = s.comExt;
    TNode no = Grupo("comExt");
    no.AppendChild(No(tcStr, "mdPrestacao", 1, 1, 1, mdPrestacaoToStr(c.mdPrestacao)));
    no.AppendChild(No(tcStr, "vincPrest", 1, 1, 1, vincPrestToStr(c.vincPrest)));
    no.AppendChild(No(tcInt, "tpMoeda", 3, 3, 1, c.tpMoeda));
    no.AppendChild(No(tcDe2, "vServMoeda", 1, 15, 1, c.vServMoeda));
    no.AppendChild(No(tcStr, "mecAFComexP", 2, 2, 1, mecAFComexPToStr(c.mecAFComexP)));
    no.AppendChild(No(tcStr, "mecAFComexT", 2, 2, 1, mecAFComexTToStr(c.mecAFComexT)));
    no.AppendChild(No(tcStr, "movTempBens", 1, 1, 1, MovTempBensToStr(c.movTempBens)));
    no.AppendChild(No(tcStr, "nDI", 1, 12, 0, c.nDI));
    no.AppendChild(No(tcStr, "nRE", 1, 12, 0, c.nRE));
    no.AppendChild(No(tcInt, "mdic", 1, 1, 1, c.mdic));
    serv.AppendChild(no);
  }

  if (!s.Locacao.extensao.empty()) {
    const auto& l = s.Locacao;
    TNode no = Grupo("lsadppu");
    no.AppendChild(No(tcStr, "categ", 1, 1, 1, categToStr(l.categ)));
    no.AppendChild(No(tcStr, "objeto", 1, 1, 1, objetoToStr(l.objeto)));
    no.AppendChild(No(tcStr, "extensao", 1, 5, 1, l.extensao));
    no.AppendChild(No(tcInt, "nPostes", 1, 6, 1, l.nPostes));
    serv.AppendChild(no);
  }

  const auto& obra = NFSe->ConstrucaoCivil;
  if (!obra.CodigoObra.empty()) {
    TNode no = Grupo("obra");
    no.AppendChild(No(tcStr, "cObra", 1, 30, 1, obra.CodigoObra));
    serv.AppendChild(no);
  } else if (!obra.inscImobFisc.empty()) {
    TNode no = Grupo("obra");
    no.AppendChild(No(tcStr, "inscImobFisc", 1, 30, 1, obra.inscImobFisc));
    serv.AppendChild(no);
  } else if (!obra.Endereco.CEP.empty() || !obra.Endereco.Endereco.empty()) {
    TNode no = Grupo("obra");
    no.AppendChild(GerarEnderecoLocal(obra.Endereco));
    serv.AppendChild(no);
  }

  if (!s.Evento.xNome.empty()) {
    const auto& e = s.Evento;
    TNode no = Grupo("atvEvento");
    no.AppendChild(No(tcStr, "xNome", 1, 255, 1, e.xNome));
    no.AppendChild(No(tcDat, "dtIni", 10, 10, 1, e.dtIni));
    no.AppendChild(No(tcDat, "dtFim", 10, 10, 1, e.dtFim));
    if (!e.idAtvEvt.empty())
      no.AppendChild(No(tcStr, "idAtvEvt", 1, 30, 1, e.idAtvEvt));
    else
      no.AppendChild(GerarEnderecoLocal(e.Endereco));
    serv.AppendChild(no);
  }

  if (s.ExplRod.nEixos >= 1) {
    const auto& r = s.ExplRod;
    TNode no = Grupo("explRod");
    no.AppendChild(No(tcStr, "categVeic", 2, 2, 1, categVeicToStr(r.categVeic)));
    no.AppendChild(No(tcInt, "nEixos", 1, 2, 1, r.nEixos));
    no.AppendChild(No(tcStr, "rodagem", 1, 1, 1, rodagemToStr(r.rodagem)));
    no.AppendChild(No(tcStr, "sentido", 1, 3, 1, r.sentido));
    no.AppendChild(No(tcStr, "placa", 7, 7, 1, r.placa));
    no.AppendChild(No(tcStr, "codAcessoPed", 10, 10, 1, r.codAcessoPed));
    no.AppendChild(No(tcStr, "codContrato", 4, 4, 1, r.codContrato));
    serv.AppendChild(no);
  }

  const auto& ic = s.infoCompl;
  if (!ic.idDocTec.empty() || !ic.docRef.empty() || !ic.xInfComp.empty()) {
    TNode no = Grupo("infoCompl");
    no.AppendChild(No(tcStr, "idDocTec", 1, 40, 0, ic.idDocTec));
    no.AppendChild(No(tcStr, "docRef", 1, 255, 0, ic.docRef));
    no.AppendChild(No(tcStr, "xInfComp", 1, 2000, 0, ic.xInfComp));
    serv.AppendChild(no);
  }
  return serv;
}

// ------------------------------------------------------------------------------ values

TNode TNFSeW_PadraoNacional::GerarValores() {
  const auto& v = NFSe->Servico.Valores;
  TNode valores = Grupo("valores");

  TNode prest = Grupo("vServPrest");
  prest.AppendChild(No(tcDe2, "vReceb", 1, 15, 0, v.ValorRecebido));
  prest.AppendChild(No(tcDe2, "vServ", 1, 15, 0, v.ValorServicos));
  valores.AppendChild(prest);

  if (v.DescontoIncondicionado > 0 || v.DescontoCondicionado > 0) {
    TNode desc = Grupo("vDescCondIncond");
    desc.AppendChild(No(tcDe2, "vDescIncond", 1, 15, 0, v.DescontoIncondicionado));
    desc.AppendChild(No(tcDe2, "vDescCond", 1, 15, 0, v.DescontoCondicionado));
    valores.AppendChild(desc);
  }

  if (v.AliquotaDeducoes > 0) {
    TNode ded = Grupo("vDedRed");
    ded.AppendChild(No(tcDe2, "pDR", 1, 5, 1, v.AliquotaDeducoes));
    valores.AppendChild(ded);
  } else if (v.ValorDeducoes > 0) {
    TNode ded = Grupo("vDedRed");
    ded.AppendChild(No(tcDe2, "vDR", 1, 15, 1, v.ValorDeducoes));
    valores.AppendChild(ded);
  } else if (v.DocDeducao.Count() > 0) {
    TNode ded = Grupo("vDedRed");
    ded.AppendChild(GerarDocumentos());
    valores.AppendChild(ded);
  }

  TNode trib = Grupo("trib");
  trib.AppendChild(GerarTribMun());
  trib.AppendChild(GerarTribFed());
  trib.AppendChild(GerarTotTrib());
  valores.AppendChild(trib);
  return valores;
}

TNode TNFSeW_PadraoNacional::GerarDocumentos() {
  const auto& docs = NFSe->Servico.Valores.DocDeducao;
  TNode no = Grupo("documentos");
  for (const auto& d : docs) {
    TNode doc = Grupo("docDedRed");
    if (!d.chNFSe.empty()) {
      doc.AppendChild(No(tcStr, "chNFSe", 50, 50, 1, d.chNFSe));
    } else if (!d.chNFe.empty()) {
      doc.AppendChild(No(tcStr, "chNFe", 44, 44, 1, d.chNFe));
    } else if (!d.NFSeMun.cMunNFSeMun.empty()) {
      TNode mun = Grupo("NFSeMun");
      mun.AppendChild(No(tcStr, "cMunNFSeMun", 7, 7, 1, d.NFSeMun.cMunNFSeMun));
      mun.AppendChild(No(tcStr, "nNFSeMun", 15, 15, 1, d.NFSeMun.nNFSeMun));
      mun.AppendChild(No(tcStr, "cVerifNFSeMun", 1, 9, 1, d.NFSeMun.cVerifNFSeMun));
      doc.AppendChild(mun);
    } else if (!d.NFNFS.nNFS.empty()) {
      TNode nf = Grupo("NFNFS");
      nf.AppendChild(No(tcStr, "nNFS", 7, 7, 1, d.NFNFS.nNFS));
      nf.AppendChild(No(tcStr, "modNFS", 15, 15, 1, d.NFNFS.modNFS));
      nf.AppendChild(No(tcStr, "serieNFS", 1, 15, 1, d.NFNFS.serieNFS));
      doc.AppendChild(nf);
    } else if (!d.nDocFisc.empty()) {
      doc.AppendChild(No(tcStr, "nDocFisc", 1, 255, 1, d.nDocFisc));
    } else {
      doc.AppendChild(No(tcStr, "nDoc", 1, 255, 0, d.nDoc));
    }
    doc.AppendChild(No(tcStr, "tpDedRed", 1, 2, 1, tpDedRedToStr(d.tpDedRed)));
    doc.AppendChild(No(tcStr, "xDescOutDed", 1, 150, 0, d.xDescOutDed));
    doc.AppendChild(No(tcDat, "dtEmiDoc", 10, 10, 1, d.dtEmiDoc));
    doc.AppendChild(No(tcDe2, "vDedutivelRedutivel", 1, 15, 1, d.vDedutivelRedutivel));
    doc.AppendChild(No(tcDe2, "vDeducaoReducao", 1, 15, 1, d.vDeducaoReducao));
    if (!d.fornec.RazaoSocial.empty())
      doc.AppendChild(GerarPessoa("fornec", d.fornec.Identificacao, d.fornec.RazaoSocial, d.fornec.Endereco,
                                  d.fornec.Contato));
    no.AppendChild(doc);
  }
  if (docs.Count() > 1000)
    AdicionarAlerta("#1", "docDedRed", "", "Número de ocorrências maior que o máximo permitido - Máximo 1000");
  return no;
}

TNode TNFSeW_PadraoNacional::GerarTribMun() {
  const auto& t = NFSe->Servico.Valores.tribMun;
  TNode no = Grupo("tribMun");
  // In the order of the national schema, which the service checks.
  no.AppendChild(No(tcStr, "tribISSQN", 1, 1, 1, tribISSQNToStr(t.tribISSQN)));
  if (t.cPaisResult > 0) no.AppendChild(No(tcStr, "cPaisResult", 2, 2, 0, CodigoPaisToSigla(t.cPaisResult)));
  if (t.tribISSQN == tiImunidade) no.AppendChild(No(tcStr, "tpImunidade", 1, 1, 0, tpImunidadeToStr(t.tpImunidade)));
  if (!t.nProcesso.empty()) {
    TNode susp = Grupo("exigSusp");
    susp.AppendChild(No(tcStr, "tpSusp", 1, 1, 1, tpSuspToStr(t.tpSusp)));
    susp.AppendChild(No(tcStr, "nProcesso", 30, 30, 1, t.nProcesso));
    no.AppendChild(susp);
  }
  if (!t.nBM.empty()) {
    TNode bm = Grupo("BM");
    bm.AppendChild(No(tcStr, "nBM", 14, 14, 1, t.nBM));
    if (t.vRedBCBM > 0)
      bm.AppendChild(No(tcDe2, "vRedBCBM", 1, 15, 1, t.vRedBCBM));
    else
      bm.AppendChild(No(tcDe2, "pRedBCBM", 1, 5, 1, t.pRedBCBM));
    no.AppendChild(bm);
  }
  no.AppendChild(No(tcStr, "tpRetISSQN", 2, 2, 1, tpRetISSQNToStr(t.tpRetISSQN)));
  no.AppendChild(No(tcDe2, "pAliq", 1, 3, 0, t.pAliq));
  return no;
}

TNode TNFSeW_PadraoNacional::GerarTribFed() {
  const auto& f = NFSe->Servico.Valores.tribFed;
  const bool piscofins = f.vBCPisCofins > 0 || f.pAliqPis > 0 || f.pAliqCofins > 0 || f.vPis > 0 || f.vCofins > 0;
  if (!piscofins && f.vRetCP <= 0 && f.vRetIRRF <= 0 && f.vRetCSLL <= 0) return {};
  TNode no = Grupo("tribFed");
  if (piscofins) {
    TNode pc = Grupo("piscofins");
    pc.AppendChild(No(tcStr, "CST", 2, 2, 1, CSTToStr(f.CST)));
    pc.AppendChild(No(tcDe2, "vBCPisCofins", 1, 15, 0, f.vBCPisCofins));
    pc.AppendChild(No(tcDe2, "pAliqPis", 1, 5, 0, f.pAliqPis));
    pc.AppendChild(No(tcDe2, "pAliqCofins", 1, 5, 0, f.pAliqCofins));
    pc.AppendChild(No(tcDe2, "vPis", 1, 15, 0, f.vPis));
    pc.AppendChild(No(tcDe2, "vCofins", 1, 15, 0, f.vCofins));
    pc.AppendChild(No(tcStr, "tpRetPisCofins", 1, 1, 0, tpRetPisCofinsToStr(f.tpRetPisCofins)));
    no.AppendChild(pc);
  }
  no.AppendChild(No(tcDe2, "vRetCP", 1, 15, 0, f.vRetCP));
  no.AppendChild(No(tcDe2, "vRetIRRF", 1, 15, 0, f.vRetIRRF));
  no.AppendChild(No(tcDe2, "vRetCSLL", 1, 15, 0, f.vRetCSLL));
  return no;
}

TNode TNFSeW_PadraoNacional::GerarTotTrib() {
  const auto& t = NFSe->Servico.Valores.totTrib;
  TNode no = Grupo("totTrib");
  if (t.vTotTribFed > 0 || t.vTotTribEst > 0 || t.vTotTribMun > 0) {
    TNode v = Grupo("vTotTrib");
    v.AppendChild(No(tcDe2, "vTotTribFed", 1, 15, 1, t.vTotTribFed));
    v.AppendChild(No(tcDe2, "vTotTribEst", 1, 15, 1, t.vTotTribEst));
    v.AppendChild(No(tcDe2, "vTotTribMun", 1, 15, 1, t.vTotTribMun));
    no.AppendChild(v);
  } else if (t.pTotTribFed > 0 || t.pTotTribEst > 0 || t.pTotTribMun > 0) {
    TNode p = Grupo("pTotTrib");
    p.AppendChild(No(tcDe2, "pTotTribFed", 1, 5, 1, t.pTotTribFed));
    p.AppendChild(No(tcDe2, "pTotTribEst", 1, 5, 1, t.pTotTribEst));
    p.AppendChild(No(tcDe2, "pTotTribMun", 1, 5, 1, t.pTotTribMun));
    no.AppendChild(p);
  } else if (t.indTotTrib == indSim) {
    if (t.pTotTribSN > 0) no.AppendChild(No(tcDe2, "pTotTribSN", 1, 5, 1, t.pTotTribSN));
  } else {
    no.AppendChild(No(tcStr, "indTotTrib", 1, 1, 1, indTotTribToStr(t.indTotTrib)));
  }
  return no;
}

}  // namespace nfse
