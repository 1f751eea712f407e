#pragma once
// Code tables that several platforms publish alike.
#include "nfse/provedor.h"

namespace nfse {

// The taxation situation numbered "1" to "9", each description led by its number; a code of no row
// reads as `ttIsentaISS`, a value of no row writes and describes as the empty text.
inline void TributacaoNumerada(TTabelaCodigos<TTributacao>& t) {
  t.Linhas = {{ttIsentaISS, "1"},      {ttImune, "2"},          {ttExigibilidadeSusp, "3"},
              {ttTributavel, "4"},     {ttNaoIncidencianoMunic, "5"}, {ttTributavelSN, "6"},
              {ttTributavelFixo, "7"}, {ttNaoTributavel, "8"},  {ttMEI, "9"}};
  t.Descricoes = {{ttIsentaISS, "1 - Isenta de ISS"},
                  {ttImune, "2 - Imune"},
                  {ttExigibilidadeSusp, "3 - Exigibilidade Susp.Dec.J/Proc.A"},
                  {ttTributavel, "4 - Tributável"},
                  {ttNaoIncidencianoMunic, "5 - Não Incidência no Município"},
                  {ttTributavelSN, "6 - Tributável S.N."},
                  {ttTributavelFixo, "7 - Tributável Fixo"},
                  {ttNaoTributavel, "8 - Não Tributável"},
                  {ttMEI, "9 - Micro Empreendedor Individual(MEI)"}};
  t.ValorPadrao = ttIsentaISS;
}

}  // namespace nfse
