// The expected row of Siappa, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

// Four "Execute" services, each at its own address: the message as it stands inside the operation
// element (declaring the default namespace "issqnwebev3v2"), an empty action, nothing signed. The
// emission sends the one RPS through the synchronous operation; there is no query by RPS; the
// cancellation names the NFS-e by number, year and month of its issue, service and validation code.
// The rows run in homologation: every request says "T".
TLinhaEsperada Siappa() {
  auto op = [](const std::string& url, const std::string& servico, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "", "",
                             "<" + servico + ".Execute xmlns=\"issqnwebev3v2\">{MSG}</" + servico + ".Execute>",
                             mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "Siappa";
  l.Versao = "1.00";
  l.Classe = "Siappa";
  l.CodServCancelamento = "1401";
  l.Emissao = op("/RecepcionarSincrono", "ws_gera_nfse_token",
                 "<Sdt_ws_001_in_gera_nfse_token><ws_001_in_prest_insc_seq>{USER}</ws_001_in_prest_insc_seq>"
                 "<ws_001_in_prest_cnpj>11222333000181</ws_001_in_prest_cnpj>"
                 "<ws_001_in_prest_ws_senha>{PASS}</ws_001_in_prest_ws_senha>"
                 "<ws_001_in_prest_ws_token>{CHAVEAUTORIZ}</ws_001_in_prest_ws_token>"
                 "<ws_001_in_tom_nat>F</ws_001_in_tom_nat>"
                 "<ws_001_in_tom_cpf_cnpj>12345678909</ws_001_in_tom_cpf_cnpj>");
  l.Cancelamento = op("/CancelarNFSe", "ws_cancela_nfse_token",
                      "<Sdt_ws_002_in_canc_nfse_token><ws_002_in_prest_insc_seq>{USER}</ws_002_in_prest_insc_seq>"
                      "<ws_002_in_prest_cnpj>11222333000181</ws_002_in_prest_cnpj>"
                      "<ws_002_in_prest_ws_senha>{PASS}</ws_002_in_prest_ws_senha>"
                      "<ws_002_in_prest_ws_token>{CHAVEAUTORIZ}</ws_002_in_prest_ws_token>"
                      "<ws_002_in_nfse_ano>2024</ws_002_in_nfse_ano><ws_002_in_nfse_mes>05</ws_002_in_nfse_mes>"
                      "<ws_002_in_nfse_numero>901</ws_002_in_nfse_numero>"
                      "<ws_002_in_nfse_cod_especie>10</ws_002_in_nfse_cod_especie>"
                      "<ws_002_in_nfse_cod_atividade>1401</ws_002_in_nfse_cod_atividade>"
                      "<ws_002_in_nfse_cod_validacao>CV901</ws_002_in_nfse_cod_validacao>"
                      "<ws_002_in_opcao_execucao>T</ws_002_in_opcao_execucao></Sdt_ws_002_in_canc_nfse_token>");
  // The replies: the operation's response element holding its result elements.
  auto resposta = [](const std::string& servico) {
    return adaptadortest::Soap11("<" + servico + ".ExecuteResponse xmlns=\"issqnwebev3v2\">{DOC}</" + servico +
                                 ".ExecuteResponse>");
  };
  auto resultado = [](const std::string& status, const std::string& codigo, const std::string& msg,
                      const std::string& mais = {}) {
    return "<Sdt_ws_001_out_gera_nfse_token><ws_001_out_status_retorno>" + status +
           "</ws_001_out_status_retorno><ws_001_out_codigo_retorno>" + codigo +
           "</ws_001_out_codigo_retorno><ws_001_out_msg_retorno>" + msg + "</ws_001_out_msg_retorno>" + mais +
           "</Sdt_ws_001_out_gera_nfse_token>";
  };
  l.Resposta.Modelo = resposta("ws_gera_nfse_token");
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso = resultado("S", "0", "NFS-e gerada",
                                 "<ws_001_out_nfse_numero>901</ws_001_out_nfse_numero>"
                                 "<ws_001_out_nfse_data_hora>13/05/2024 12:30:15</ws_001_out_nfse_data_hora>"
                                 "<ws_001_out_nfse_cod_validacao>CV901</ws_001_out_nfse_cod_validacao>"
                                 "<ws_001_out_nfse_url_emissao>https://nfse.example/n?n=901&amp;c=CV901"
                                 "</ws_001_out_nfse_url_emissao>");
  l.Resposta.Erros = resultado("N", "E160", "Lote inválido") + resultado("N", "E172", "Alíquota inválida");
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {resposta("ws_cancela_nfse_token"),
                            "<Sdt_ws_002_out_canc_nfse_token><ws_002_out_status_retorno>S</ws_002_out_status_retorno>"
                            "<ws_002_out_codigo_retorno>0</ws_002_out_codigo_retorno>"
                            "<ws_002_out_msg_retorno>NFS-e cancelada</ws_002_out_msg_retorno>"
                            "</Sdt_ws_002_out_canc_nfse_token>"};
  // The document for the fixture invoice: the provider's municipality unknown (so the rate is sent),
  // the taker's e-mail sent, no summary of its own, no deductions, line breaks as ";".
  l.Escrita = {{"ws_001_in_tom_nome_rso", "José da Silva & Filhos <Consertos>"},
               {"ws_001_in_tom_e_mail", "jose@example.com"},
               {"ws_001_in_nfse_cod_atividade", "14.01"},
               {"ws_001_in_nfse_desc_resumida", "VIDE DESCRICAO DETALHADA"},
               {"ws_001_in_nfse_desc_detalhada", "Conserto de notebook & troca de tela;Garantia <90 dias>"},
               {"ws_001_in_nfse_valor_bruto", "1250.50"},
               {"ws_001_in_nfse_valor_deducoes", std::nullopt, false},
               {"ws_001_in_nfse_local_retencao", "N"},
               {"ws_001_in_nfse_aliquota_aplicada", "5.00"},
               {"ws_001_in_nfse_opcao_envio_e_mail", "S"},
               {"ws_001_in_opcao_execucao", "T"}};
  // The token: user, CNPJ, password and the environment as four elements side by side, on the
  // emission's address (the rows give the token none of its own); the reply's token and expiry.
  l.Operacoes[TOperacaoLinha::Token] = {
      op("/Recepcionar", "ws_gera_token",
         "<Ws_000_in_prest_insc_seq>{USER}</Ws_000_in_prest_insc_seq><Ws_000_in_prest_cnpj>11222333000181"
         "</Ws_000_in_prest_cnpj><Ws_000_in_prest_ws_senha>{PASS}</Ws_000_in_prest_ws_senha>"
         "<Ws_000_in_opc_execucao>T</Ws_000_in_opc_execucao>"),
      {resposta("ws_gera_token"),
       "<Ws_000_out_token>5e1f0a9c7b</Ws_000_out_token><Ws_000_out_data_expiracao>13/05/2024 18:30"
       "</Ws_000_out_data_expiracao><Ws_000_out_status_retorno>S</Ws_000_out_status_retorno>"
       "<Ws_000_out_msg_retorno>Token gerado</Ws_000_out_msg_retorno>"},
      {{"Token", "5e1f0a9c7b"}}};
  // The query by number names the NFS-e as the cancellation does: year and month of its issue (the
  // query's start date), service and validation code, which the caller gives beside the number; the
  // reply's result elements read into the NFS-e of the list.
  l.Operacoes[TOperacaoLinha::Numero] = {
      op("/ConsultarNFSe", "ws_consulta_nfse_token",
         "<Sdt_ws_003_in_cons_nfse_token><ws_003_in_prest_insc_seq>{USER}</ws_003_in_prest_insc_seq>"
         "<ws_003_in_prest_cnpj>11222333000181</ws_003_in_prest_cnpj>"
         "<ws_003_in_prest_ws_senha>{PASS}</ws_003_in_prest_ws_senha>"
         "<ws_003_in_prest_ws_token>{CHAVEAUTORIZ}</ws_003_in_prest_ws_token>"
         "<ws_003_in_nfse_ano>2024</ws_003_in_nfse_ano><ws_003_in_nfse_mes>05</ws_003_in_nfse_mes>"
         "<ws_003_in_nfse_numero>901</ws_003_in_nfse_numero>"
         "<ws_003_in_nfse_cod_especie>10</ws_003_in_nfse_cod_especie>"
         "<ws_003_in_nfse_cod_atividade>1401</ws_003_in_nfse_cod_atividade>"
         "<ws_003_in_nfse_cod_validacao>CV901</ws_003_in_nfse_cod_validacao>"
         "<ws_003_in_nfse_opcao_envio_e_mail>N</ws_003_in_nfse_opcao_envio_e_mail>"
         "<ws_003_in_opcao_execucao>T</ws_003_in_opcao_execucao></Sdt_ws_003_in_cons_nfse_token>"),
      {resposta("ws_consulta_nfse_token"),
       "<Sdt_ws_003_out_cons_nfse_token><ws_003_out_status_retorno>S</ws_003_out_status_retorno>"
       "<ws_003_out_codigo_retorno>0</ws_003_out_codigo_retorno>"
       "<ws_003_out_msg_retorno>NFS-e encontrada</ws_003_out_msg_retorno>"
       "<ws_003_out_nfse_numero>901</ws_003_out_nfse_numero>"
       "<ws_003_out_nfse_data_hora>13/05/2024 12:30:15</ws_003_out_nfse_data_hora>"
       "<ws_003_out_nfse_cod_validacao>CV901</ws_003_out_nfse_cod_validacao>"
       "<ws_003_out_nfse_url_emissao>https://nfse.example/n?n=901&amp;c=CV901</ws_003_out_nfse_url_emissao>"
       "</Sdt_ws_003_out_cons_nfse_token>"},
      {{"NumeroNota", "901"}, {"Link", "https://nfse.example/n?n=901&c=CV901"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  l.CompletarConsulta = [](TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
    if (op != TOperacaoLinha::Numero) return;
    PeriodoDaConsulta(inf);
    inf.CodServ = "1401";
    inf.CodVerificacao = "CV901";
  };
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSiappa() { return {Siappa()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSiappa)
