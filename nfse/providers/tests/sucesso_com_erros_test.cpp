// A reply that carries what a success carries (the NFS-e, the platform's "OK") beside an error list:
// where a reply states errors, the emission fails and every error is read. A batch's protocol beside
// them is the platform's receipt: it holds the batch, the emission is a reception whose messages are
// said, and the batch is asked. Each reply in the platform's own form, inside the wrapper its row gives.
#include <gtest/gtest.h>

#include <string>

#include "esperados.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;
using namespace esperados;

namespace {

class SucessoComErros : public AdaptadorFixture {
 protected:
  // The row of a (platform, version): only its file's rows are built.
  static const TLinhaEsperada& Linha(const std::string& plataforma, const std::string& versao) {
    for (const auto& id : IdsDasLinhas())
      if (id.Plataforma == plataforma && id.Versao == versao) return LinhaDe(id);
    static const TLinhaEsperada nenhuma;
    ADD_FAILURE() << plataforma << " " << versao << " has no row";
    return nenhuma;
  }
};

TEST_F(SucessoComErros, TheEmissionFailsAndEveryErrorIsRead) {
  Certificado();
  const struct {
    const char* plataforma;
    const char* versao;
    std::string documento;
    bool recebido = false;  // a batch's protocol beside the messages
  } casos[] = {
      // The RPS received beside another RPS of the batch refused.
      {"CTA", "2.00",
       "<RetornoLote><Informacoes><Rps><NumeroRPS>1</NumeroRPS><EstadoDoRPS>Recebido</EstadoDoRPS></Rps>"
       "<Rps><NumeroRPS>2</NumeroRPS><ListadeErros>Alíquota inválida</ListadeErros></Rps></Informacoes></RetornoLote>"},
      // A list of the batch received and a list of errors, with the protocol.
      {"Conam", "1.00",
       "<Sdt_processarpsout><Messages><Message><Id>EXITO</Id><Description>Lote recebido</Description></Message>"
       "</Messages><Messages><Message><Id>E172</Id><Description>Alíquota inválida</Description></Message></Messages>"
       "<Protocolo>P42</Protocolo></Sdt_processarpsout>",
       true},
      // "OK" first, then the platform's message.
      {"WebFisco", "1.00", "<item><okk>OK</okk><okk>Alíquota inválida</okk></item>"},
      // The NFS-e beside its list of errors.
      {"ISSLencois", "1.00",
       "<Erros><Erro><Codigo>E172</Codigo><Descricao>Alíquota inválida</Descricao><AvisoTecnico></AvisoTecnico></Erro>"
       "</Erros><Retorno><Nota><Situacao>1</Situacao><Numero>901</Numero><CodigoValidacao>CV901</CodigoValidacao>"
       "</Nota></Retorno>"},
      {"SigISS", "1.00",
       "<RetornoNota><Resultado>1</Resultado><Nota>901</Nota><autenticidade>CV901</autenticidade></RetornoNota>"
       "<DescricaoErros><item><id>E172</id><DescricaoProcesso>Alíquota inválida</DescricaoProcesso>"
       "<DescricaoErro>Corrija E172</DescricaoErro></item></DescricaoErros>"},
      // The receipt, then an error of the platform.
      {"SmarAPD", "1.00",
       "<return><nfd><recibo><codrecibo>P42</codrecibo><datahora>13/05/2024</datahora><Sucesso>S</Sucesso></recibo>"
       "</nfd></return><return><Codigo>E172</Codigo><Descricao>Alíquota inválida</Descricao></return>",
       true},
      // The protocol beside the list of errors.
      {"ISSBarueri", "1.00",
       ListaMensagens({{"E172", "Alíquota inválida"}}) + "<ProtocoloRemessa>P42</ProtocoloRemessa>", true},
      // The NFS-e beside a message that is no success.
      {"IPM", "1.00",
       "<retorno><mensagem><codigo>00172 - Alíquota inválida</codigo></mensagem><nfse><nf><numero_nfse>901"
       "</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>13/05/2024</data_nfse><hora_nfse>12:31:00</hora_nfse>"
       "</nf></nfse></retorno>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.plataforma) + " " + c.versao);
    const TLinhaEsperada& l = Linha(c.plataforma, c.versao);
    Municipio(l.Plataforma, l.Versao, l.Params, l.Extras);
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Embrulhar(l.Resposta.Modelo, c.documento), 200, l.Resposta.ContentType));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", l.EmissaoUnitaria ? meUnitario : meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_EQ(E.Sucesso, c.recebido);
    if (c.recebido) {
      EXPECT_EQ(E.Erros.Count(), 0);
      EXPECT_EQ(E.Protocolo, "P42");
    }
    bool lido = false;
    for (const auto& e : c.recebido ? E.Alertas : E.Erros)
      lido = lido || e.Descricao.find("Alíquota inválida") != std::string::npos;
    EXPECT_TRUE(lido) << E.Erros.Count() << " errors, " << E.Alertas.Count() << " alerts";
  }
}

}  // namespace
