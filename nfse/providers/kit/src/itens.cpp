// The service items of a platform whose schema requires at least one.
#include "nfse/kit/itens.h"

namespace nfse {

std::vector<TItemServicoCollectionItem> ItensOuServicoDaNota(const TNFSe& nfse) {
  const auto& s = nfse.Servico;
  std::vector<TItemServicoCollectionItem> itens;
  for (const auto& item : s.ItemServico) itens.push_back(item);
  if (!itens.empty()) return itens;
  const auto& v = s.Valores;
  TItemServicoCollectionItem& item = itens.emplace_back();
  item.Descricao = s.Discriminacao;
  item.ItemListaServico = item.CodLCServ = s.ItemListaServico;
  item.CodServ = s.CodigoTributacaoMunicipio;
  item.CodigoCnae = s.CodigoCnae;
  item.Quantidade = 1;
  item.ValorUnitario = item.ValorTotal = v.ValorServicos;
  item.BaseCalculo = v.BaseCalculo;
  item.ValorDeducoes = v.ValorDeducoes;
  item.DescontoCondicionado = v.DescontoCondicionado;
  item.DescontoIncondicionado = v.DescontoIncondicionado;
  item.Aliquota = v.Aliquota;
  item.ValorISS = v.ValorIss;
  item.ValorISSRetido = v.ValorIssRetido;
  return itens;
}

}  // namespace nfse
