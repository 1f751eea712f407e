// The binary storage format of data sets (described in dataset.h).
#include "pk/data/dataset.h"
#include "pk/readfile.h"
#include "pk/writefile.h"

#include <QDateTime>
#include <QFile>

#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <utility>

namespace pk::data {

namespace {

constexpr char kMagic[4] = {'P', 'K', 'D', 'S'};
constexpr quint16 kVersion = 1;

enum TypeCode : quint8 {
  TString = 1, TInt = 2, TBigInt = 3, TFloat = 4, TBool = 5, TDate = 6, TTime = 7, TDateTime = 8, TBlob = 9
};

TypeCode codeOf(QMetaType::Type t) {
  switch (t) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
      return TInt;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      return TBigInt;
    case QMetaType::Double:
    case QMetaType::Float:
      return TFloat;
    case QMetaType::Bool:
      return TBool;
    case QMetaType::QDate:
      return TDate;
    case QMetaType::QTime:
      return TTime;
    case QMetaType::QDateTime:
      return TDateTime;
    case QMetaType::QByteArray:
      return TBlob;
    default:
      return TString;
  }
}

QMetaType::Type typeOf(TypeCode c) {
  switch (c) {
    case TInt: return QMetaType::Int;
    case TBigInt: return QMetaType::LongLong;
    case TFloat: return QMetaType::Double;
    case TBool: return QMetaType::Bool;
    case TDate: return QMetaType::QDate;
    case TTime: return QMetaType::QTime;
    case TDateTime: return QMetaType::QDateTime;
    case TBlob: return QMetaType::QByteArray;
    default: return QMetaType::QString;
  }
}

template <std::size_t N> struct UIntOf;
template <> struct UIntOf<1> { using type = std::uint8_t; };
template <> struct UIntOf<2> { using type = std::uint16_t; };
template <> struct UIntOf<4> { using type = std::uint32_t; };
template <> struct UIntOf<8> { using type = std::uint64_t; };

class Writer {
 public:
  QByteArray out;
  template <typename T>
  void num(T v) {
    unsigned char b[sizeof(T)];
    const std::uint64_t u = std::bit_cast<typename UIntOf<sizeof(T)>::type>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    out.append(reinterpret_cast<const char*>(b), sizeof(T));
  }
  void bytes(const QByteArray& b) {
    num<quint32>(static_cast<quint32>(b.size()));
    out.append(b);
  }
  void str(const QString& s) { bytes(s.toUtf8()); }
};

// In the user's words: a program that shows it names the file or field it came from.
DataError corrupt(const char* what) { return DataError(std::string("não é uma tabela de dados válida (") + what + ")"); }

class Reader {
 public:
  explicit Reader(const QByteArray& b) : data_(b) {}
  template <typename T>
  T num() {
    need(sizeof(T));
    std::uint64_t u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      u |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[pos_ + static_cast<qsizetype>(i)])) << (8 * i);
    pos_ += sizeof(T);
    return std::bit_cast<T>(static_cast<typename UIntOf<sizeof(T)>::type>(u));
  }
  QByteArray bytes() {
    const quint32 n = num<quint32>();
    need(n);
    QByteArray b = data_.mid(pos_, n);
    pos_ += n;
    return b;
  }
  QString str() { return QString::fromUtf8(bytes()); }
  void need(qint64 n) {
    if (n < 0 || pos_ + n > data_.size()) throw corrupt("termina antes do fim");
  }
  qsizetype remaining() const { return data_.size() - pos_; }

 private:
  const QByteArray& data_;
  qsizetype pos_ = 0;
};

}  // namespace

StorageWriter::StorageWriter(const std::vector<Field>& fields, int rows) : rows_(rows) {
  Writer w;
  w.out.append(kMagic, 4);
  w.num<quint16>(kVersion);
  w.num<quint16>(0);
  w.num<quint32>(static_cast<quint32>(fields.size()));
  for (const Field& f : fields) {
    codes_.push_back(codeOf(f.type));
    w.str(f.name);
    w.str(f.label);
    w.num<quint8>(codes_.back());
    w.num<qint32>(f.size);
    w.num<qint32>(f.scale);
    w.num<quint32>(f.flags);
    w.num<qint32>(f.prefixTag);
    w.str(f.displayFormat);
    w.str(f.editMask);
  }
  w.num<quint32>(static_cast<quint32>(rows));
  out_ = std::move(w.out);
}

void StorageWriter::addRow(const QVariantList& values) {
  const std::size_t nf = codes_.size();
  Writer w;
  w.out.swap(out_);
  // A value the row lacks is NULL.
  auto isNull = [&](std::size_t i) {
    return static_cast<qsizetype>(i) >= values.size() || values[static_cast<qsizetype>(i)].isNull();
  };
  const qsizetype bitmap = w.out.size();
  w.out.append((static_cast<qsizetype>(nf) + 7) / 8, '\0');
  for (std::size_t i = 0; i < nf; ++i)
    if (isNull(i)) w.out[bitmap + static_cast<qsizetype>(i / 8)] |= static_cast<char>(1 << (i % 8));
  for (std::size_t i = 0; i < nf; ++i) {
    if (isNull(i)) continue;
    const QVariant& v = values[static_cast<qsizetype>(i)];
    switch (codes_[i]) {
      case TInt: w.num<qint32>(v.toInt()); break;
      case TBigInt: w.num<qint64>(v.toLongLong()); break;
      case TFloat: w.num<double>(v.toDouble()); break;
      case TBool: w.num<quint8>(v.toBool() ? 1 : 0); break;
      case TDate: w.num<qint64>(v.toDate().toJulianDay()); break;
      case TTime: w.num<quint32>(static_cast<quint32>(v.toTime().msecsSinceStartOfDay())); break;
      case TDateTime: {
        const QDateTime dt = v.toDateTime();
        w.num<qint64>(dt.date().toJulianDay());
        w.num<quint32>(static_cast<quint32>(dt.time().msecsSinceStartOfDay()));
        break;
      }
      case TBlob: w.bytes(v.toByteArray()); break;
      default: w.str(v.toString()); break;
    }
  }
  out_.swap(w.out);
  ++added_;
}

QByteArray StorageWriter::take() {
  if (added_ != rows_) throw DataError("data set storage: " + std::to_string(added_) + " rows written of " + std::to_string(rows_));
  return std::exchange(out_, QByteArray());
}

QByteArray DataSet::saveToBytes() const {
  if (state_ == State::Inactive) throw DataError("data set not open");
  if (dropped_ > 0) throw DataError("a forward-only data set that let rows go cannot be saved");
  fetchAll();
  StorageWriter w(fields_, static_cast<int>(rows_.size()));
  for (const Row& r : rows_) w.addRow(r.values);
  return w.take();
}

void DataSet::loadFromBytes(const QByteArray& bytes, const std::function<void(int row, int rows)>& progress) {
  if (bytes.size() < 8 || std::memcmp(bytes.constData(), kMagic, 4) != 0) throw corrupt("é outro tipo de arquivo");
  Reader rd(bytes);
  rd.num<quint32>();  // signature, checked above
  if (rd.num<quint16>() != kVersion) throw corrupt("versão desconhecida");
  rd.num<quint16>();
  const quint32 nf = rd.num<quint32>();
  if (nf > static_cast<quint32>(rd.remaining())) throw corrupt("número de campos impossível");
  std::vector<Field> fields;
  std::vector<TypeCode> codes;
  for (quint32 i = 0; i < nf; ++i) {
    Field f;
    f.name = rd.str();
    f.label = rd.str();
    const quint8 code = rd.num<quint8>();
    if (code < TString || code > TBlob) throw corrupt("tipo de campo desconhecido");
    codes.push_back(static_cast<TypeCode>(code));
    f.type = typeOf(codes.back());
    f.size = rd.num<qint32>();
    f.scale = rd.num<qint32>();
    f.flags = rd.num<quint32>();
    f.prefixTag = rd.num<qint32>();
    f.displayFormat = rd.str();
    f.editMask = rd.str();
    fields.push_back(std::move(f));
  }
  const quint32 nr = rd.num<quint32>();
  const qsizetype bitmapSize = (static_cast<qsizetype>(nf) + 7) / 8;
  if (nf == 0 ? nr != 0 : nr > static_cast<quint32>(rd.remaining() / bitmapSize)) throw corrupt("número de registros impossível");
  std::vector<Row> rows;
  rows.reserve(nr);
  for (quint32 r = 0; r < nr; ++r) {
    if (progress && r % 1000 == 0) progress(static_cast<int>(r), static_cast<int>(nr));
    rd.need(bitmapSize);
    std::vector<bool> null(nf);
    for (qsizetype b = 0; b < bitmapSize; ++b) {
      const quint8 byte = rd.num<quint8>();
      for (int bit = 0; bit < 8 && b * 8 + bit < static_cast<qsizetype>(nf); ++bit)
        null[static_cast<std::size_t>(b * 8 + bit)] = byte & (1 << bit);
    }
    Row row;
    row.values.reserve(static_cast<qsizetype>(nf));
    for (quint32 i = 0; i < nf; ++i) {
      if (null[i]) {
        row.values << QVariant(QMetaType(fields[i].type));
        continue;
      }
      switch (codes[i]) {
        case TInt: row.values << QVariant(rd.num<qint32>()); break;
        case TBigInt: row.values << QVariant(static_cast<qlonglong>(rd.num<qint64>())); break;
        case TFloat: row.values << QVariant(rd.num<double>()); break;
        case TBool: row.values << QVariant(rd.num<quint8>() != 0); break;
        case TDate: row.values << QVariant(QDate::fromJulianDay(rd.num<qint64>())); break;
        case TTime: row.values << QVariant(QTime::fromMSecsSinceStartOfDay(static_cast<int>(rd.num<quint32>()))); break;
        case TDateTime: {
          const QDate d = QDate::fromJulianDay(rd.num<qint64>());
          const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(rd.num<quint32>()));
          row.values << QVariant(QDateTime(d, t));
          break;
        }
        case TBlob: row.values << QVariant(rd.bytes()); break;
        default: row.values << QVariant(rd.str()); break;
      }
    }
    row.original = row.values;
    rows.push_back(std::move(row));
  }
  if (rd.remaining() != 0) throw corrupt("há dados depois dos registros");
  createTable(fields);
  notify(DataSetNotice::AboutToReset);
  rows_ = std::move(rows);
  notify(DataSetNotice::Reset);
  notify(DataSetNotice::CurrentChanged);
}

void DataSet::saveToFile(const QString& path) const {
  const QByteArray bytes = saveToBytes();
  if (const int error = pk::replaceFile(QFile::encodeName(path).toStdString(), std::string_view(bytes.data(), std::size_t(bytes.size()))))
    throw DataError(("O arquivo \"" + path + "\" não pôde ser gravado (" + QString::fromStdString(pk::fileErrorText(error)) + ").")
                        .toStdString());
}

void DataSet::loadFromFile(const QString& path, std::size_t maxBytes) {
  // Only a regular file: a pipe or a device in its place would hold the reader for ever.
  const pk::FileBytes f = pk::readRegularFile(QFile::encodeName(path).toStdString(), maxBytes);
  if (!f.read())
    throw DataError(("O arquivo \"" + path + "\" não pôde ser lido (" +
                     QString::fromStdString(f.reason.empty() ? pk::fileErrorText(ENOENT) : f.reason) + ").")
                        .toStdString());
  loadFromBytes(QByteArray(f.bytes.data(), qsizetype(f.bytes.size())));
}

}  // namespace pk::data
