#pragma once
// TDM1: the data module of the issuing program. It holds the program's only database connection and
// every data set the program reads or writes: the company's NFS-e parameters, the provider's switch
// row, the issuer, the certificate settings, the note with its items, deductions and instalments,
// and the origin records a new note is built from.
//
// The note and its three detail data sets keep their changes in memory; SalvarNota writes the note
// and the details in one transaction (all or nothing). The data module keeps the note's values
// consistent while they are typed or set by code (value rules: a total follows quantity and unit
// value, a base follows total, deduction and discount, each tax its base and rate, the note's totals
// its items) and shows the one-character codes as words (Codigos.h).
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/money.h"

namespace vx {
class TPkDataSet;
}

namespace taxslip {

// A row read into plain values (the worker's copy of the note and its configuration).
struct TRegistro {
  QVariantMap valores;
  QVariant Valor(const QString& campo) const { return valores.value(campo.toUpper()); }
  QString Texto(const QString& campo) const { return Valor(campo).toString(); }
  QString Aparado(const QString& campo) const { return Valor(campo).toString().trimmed(); }
  int Inteiro(const QString& campo) const { return Valor(campo).toInt(); }
  double Numero(const QString& campo) const { return Valor(campo).toDouble(); }
  bool Ligado(const QString& campo) const { return Valor(campo).toString() == QLatin1String("S"); }
  bool Vazio() const { return valores.isEmpty(); }
};

// Everything an operation of the worker reads, copied on the main thread before it starts.
struct TDadosNota {
  int CodEmpresa = 0;
  TRegistro Nota, Param, Provedor, Emitente, Certificado;
  std::vector<TRegistro> Itens, Deducoes, CondPag;
};

// A certificate file chosen by the user, as its row stores it.
struct TCertificadoImportado {
  QString Arquivo, Titular, Documento, NumeroSerie, Senha;
  QDateTime Inicio, Fim;
  QByteArray Pfx;
};

// The certificate file's password as its row keeps it: scrambled as Config.ini's password is (its
// UTF-8 bytes, in hexadecimal). Throws std::runtime_error (Portuguese) for a password longer than
// kMaxSenhaCertificado bytes, which the scramble cannot hold.
inline constexpr int kMaxSenhaCertificado = 255;
QString EmbaralharSenhaCertificado(const QString& senha);
// The password of a stored row: unscrambled, or as it stands in a row written in clear before.
QString SenhaCertificadoGravada(const QString& gravada);

TRegistro RegistroAtual(const pk::data::DataSet& ds);
// Every row of the data set (all of them fetched), empty when it is closed.
std::vector<TRegistro> Registros(pk::data::DataSet& ds);

class TDM1 : public QObject {
  Q_OBJECT
 public:
  // Connects with Config.ini [DATABASE] of `programFolder`. Throws on failure.
  explicit TDM1(const QString& programFolder, QObject* parent = nullptr);
  // Connects with the parameters given (tests).
  TDM1(const pk::data::ConnectionParams& params, QObject* parent = nullptr);
  // On an open connection that its opener keeps and closes (tests: a test's windows on one connection).
  explicit TDM1(QSqlDatabase conexao, QObject* parent = nullptr);
  ~TDM1() override;

  QSqlDatabase& FDConn() { return db_; }

  // ---- data sets (by the names the windows and the worker use) ----
  pk::data::DataSet& FDQParamNFSe() { return *param_; }
  pk::data::DataSet& FDQProvedores() { return *provedores_; }
  pk::data::DataSet& FDQEmitente() { return *emitente_; }
  pk::data::DataSet& FDQCertificado() { return *certificado_; }
  pk::data::DataSet& FDQCodNota() { return *codNota_; }
  pk::data::DataSet& FDQNotaServico() { return *nota_; }
  pk::data::DataSet& FDQItens() { return *itens_; }
  pk::data::DataSet& FDQDeducoes() { return *deducoes_; }
  pk::data::DataSet& FDQCondPag() { return *condPag_; }
  pk::data::DataSet& FDQNotaServicoSubCancelar() { return *subCancelar_; }
  pk::data::DataSet& FDQOrdemServico() { return *ordem_; }
  pk::data::DataSet& FDQOrdemServicoItens() { return *ordemItens_; }
  pk::data::DataSet& FDQOrdServPag() { return *ordServPag_; }
  pk::data::DataSet& FDQContaReceber() { return *contaReceber_; }
  pk::data::DataSet& FDQFaturaRecebida() { return *fatura_; }
  pk::data::DataSet& FDQCliente() { return *cliente_; }
  pk::data::DataSet& FDQProdutoPadrao() { return *produto_; }

  // The note data sets as the windows' controls see them (changes stay cached until SalvarNota).
  vx::TPkDataSet* Nota() const { return wNota_.get(); }
  vx::TPkDataSet* Itens() const { return wItens_.get(); }
  vx::TPkDataSet* Deducoes() const { return wDeducoes_.get(); }
  vx::TPkDataSet* CondPag() const { return wCondPag_.get(); }

  // ---- codes and numbers ----
  int GeraCodigo();
  int GeraLote();
  int GeraRPS(int codEmp, const QString& serie);  // the procedure's NR_RPS plus one

  // ---- opening ----
  void AbrirParametros(int codEmpresa);  // parameters, provider ("pro" + TP_PRO) and issuer
  int CodigoNotaDaOrigem(int codEmpresa, int codOrigem, const QString& tipoOrigem);  // 0 when none
  void AbrirNota(int codEmpresa, int codNota);

  // ---- saving ----
  // Posts the note and any detail row being edited, then writes the note, items, instalments and
  // deductions in one transaction. Throws (nothing written) when a row is refused or the database
  // refuses a change; the changes stay in memory for another try.
  void SalvarNota();
  // Marks the stored note as sent (DH_ENV_NOT, now) or clears the mark, and saves it.
  void MarcarEnvio(bool enviada);
  // Records the note refused ('R') on the user's word, its batch's protocol let go (the list of what the
  // platform answered and the send mark stay), and saves it.
  void MarcarRecusada();
  bool NotaModificada() const;
  // Discards the note's pending edit and the details' cached changes.
  void DescartarNota();

  // Deletes the current item and totals the items into the note.
  void ExcluirItem();
  // Adds the items' values into the note's totals (when the note can be edited).
  void TotalizaItens();

  // ---- reading ----
  bool Provedor(const QString& flag) const;  // the provider row's TF_ column is exactly "S"
  QString StatusNota() const;                // TP_SIT_NOT of the note
  bool NotaAberta() const;                   // status "A", "R" or empty
  // An open note not made by hand (TP_ORG not "M"): the values its origin gave are kept as they came.
  bool ValoresDaOrigem() const;
  bool NotaEditando() const;
  // Copies what an operation needs (note, details, parameters, provider, issuer, certificate).
  TDadosNota LerDados(int codEmpresa);
  // The company's certificate row (empty when it has none), and the import of a certificate file
  // into it (the row is created when missing; its security-library choices are kept).
  TRegistro Certificado(int codEmpresa);
  void GravarCertificado(int codEmpresa, const TCertificadoImportado& c);

  // Money of a column (null reads as 0) and assignment through the value rules.
  static pk::Money Dinheiro(const pk::data::DataSet& ds, const QString& campo);
  static void SetDinheiro(pk::data::DataSet& ds, const QString& campo, pk::Money valor);

  // Tells the windows bound to the note that its values changed (rules run on the edit buffer of a
  // new note without notices of their own).
  void AvisarNota();

 private:
  void Criar();
  void InstalarCampos(pk::data::DataSet& ds, const QString& tabela);
  int UltimoIndice(pk::data::DataSet& ds) const;
  // rules
  void RegraNota(const QString& campo);
  void RegraItem(const QString& campo);
  void NovaNota();
  void NovoItem();
  void CalculaBaseNota();
  void CalculaLiquidoNota();
  void SomaTributosFederais();
  void ImpostoNota(const QString& resultado, const QString& base, const QString& aliquota);
  void ImpostoItem(const QString& resultado, const QString& base, const QString& aliquota);
  void CalculaBaseItem();
  void ProdutoDoItem();
  void TomadorDaNota();

  QString connName_;  // empty: the connection is its opener's
  QSqlDatabase db_;
  std::unique_ptr<pk::data::DataSet> param_, provedores_, emitente_, certificado_, codNota_, nota_, itens_, deducoes_,
      condPag_, subCancelar_, ordem_, ordemItens_, ordServPag_, contaReceber_, fatura_, cliente_, produto_;
  std::unique_ptr<vx::TPkDataSet> wNota_, wItens_, wDeducoes_, wCondPag_;
  bool regrasSuspensas_ = false;
};

}  // namespace taxslip
