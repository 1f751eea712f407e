#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>
#include <zlib.h>

#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/json.h"
#include "fiscal/qrcode.h"

using namespace fiscal;

namespace {

TEST(Codec, Base64AndHex) {
  struct Case { std::string raw, b64; };
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{std::string("\0\xff\xfe", 3), "AP/+"}}) {
    EXPECT_EQ(EncodeBase64(c.raw), c.b64);
    EXPECT_EQ(DecodeBase64(c.b64), c.raw);
  }
  EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy"), "foobar");  // line breaks from other encoders are tolerated
  EXPECT_THROW(DecodeBase64("Zm9v*"), EFiscalDFeException);
  EXPECT_EQ(ToHex("\x01\xab"), "01ab");
  EXPECT_EQ(FromHex("01AB"), "\x01\xab");
  EXPECT_THROW(FromHex("0"), EFiscalDFeException);
}

TEST(Codec, GzipHeaderAndEveryCompressedFormReadsBack) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "<DPS versao=\"1.00\">ação " + std::to_string(i) + "</DPS>";
  std::string gz = GZipCompress(text);
  // RFC 1952 header: magic, deflate, no flags (no file name), mtime 0, xfl 0, OS 255.
  EXPECT_EQ(gz.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
  EXPECT_LT(gz.size(), text.size() / 5);
  EXPECT_EQ(UnZip(gz), text);
  EXPECT_EQ(UnZip(ZlibCompress(text)), text);
  EXPECT_EQ(UnZip(DeflateRaw(text)), text);
  // A zip archive with one deflated entry: its first entry comes out.
  std::string raw = DeflateRaw(text), name = "nfse.xml";
  std::string zip("PK\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x00\x00", 14);
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) zip += static_cast<char>(v >> (8 * i)); };
  put32(0);  // crc not checked
  put32(static_cast<uint32_t>(raw.size()));
  put32(static_cast<uint32_t>(text.size()));
  zip += static_cast<char>(name.size());
  zip += std::string("\x00\x00\x00", 3);
  zip += name + raw;
  EXPECT_EQ(UnZip(zip), text);
  EXPECT_THROW(UnZip("isto não é deflate"), EFiscalDFeException);
}

// What a stream made for the one input gives (the settings the codec documents).
std::string FreshDeflate(const std::string& in, int windowBits) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&zs, static_cast<uLong>(in.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The compressor is kept between calls: whatever came before (a large text, an empty one, the
// other form), each call gives the bytes of a new stream, in any thread.
TEST(Codec, EveryCompressionGivesTheBytesOfANewStream) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "<item n=\"" + std::to_string(i * 7919 % 10007) + "\">texto</item>";
  const std::string small = "<DPS versao=\"1.00\"><infDPS Id=\"DPS1\">ação</infDPS></DPS>";
  auto check = [&] {
    for (const std::string& text : std::vector<std::string>{big, small, "", small, big}) {
      EXPECT_EQ(ZlibCompress(text), FreshDeflate(text, MAX_WBITS));
      EXPECT_EQ(DeflateRaw(text), FreshDeflate(text, -MAX_WBITS));
      const std::string gz = GZipCompress(text);
      EXPECT_EQ(gz.substr(10, gz.size() - 18), FreshDeflate(text, -MAX_WBITS));
      EXPECT_EQ(UnZip(gz), text);
    }
  };
  check();
  std::thread other(check);
  other.join();
}

// A reply of a few hundred kilobytes can inflate to gigabytes: every form stops at the limit.
TEST(Codec, UnZipStopsAtItsLimit) {
  const std::string text(100000, 'a');
  std::string stored("PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14);
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) stored += static_cast<char>(v >> (8 * i)); };
  put32(0);
  put32(static_cast<uint32_t>(text.size()));
  put32(static_cast<uint32_t>(text.size()));
  stored += std::string("\x01\x00\x00\x00", 4) + "x" + text;
  for (const std::string& packed : {GZipCompress(text), ZlibCompress(text), DeflateRaw(text), stored}) {
    EXPECT_EQ(UnZip(packed, text.size()), text);
    try {
      UnZip(packed, text.size() - 1);
      ADD_FAILURE() << "no limit";
    } catch (const EFiscalDFeException& e) {
      EXPECT_NE(std::string(e.what()).find("excedem o limite"), std::string::npos) << e.what();
    }
  }
  // The default limit holds a few tens of megabytes.
  EXPECT_EQ(kUnZipLimite, 32u * 1024 * 1024);
  EXPECT_THROW(UnZip(GZipCompress(std::string(kUnZipLimite + 1, ' '))), EFiscalDFeException);
}

TEST(Codec, DigestsInEveryOutputForm) {
  EXPECT_EQ(CalcHash("abc", TSSLDgst::dgstMD5), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(CalcHash("abc", TSSLDgst::dgstSHA1), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(CalcHash("abc", TSSLDgst::dgstSHA256, TSSLHashOutput::outBase64),
            "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  std::string sha512 = CalcHash("abc", TSSLDgst::dgstSHA512);
  EXPECT_EQ(sha512.size(), 128u);
  EXPECT_EQ(sha512.substr(120), "a54ca49f");
  EXPECT_EQ(CalcHash("abc", TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary).size(), 20u);
}

TEST(Codec, RandomSourceCanBeReplaced) {
  for (int i = 0; i < 50; ++i) EXPECT_LT(RandomInt(7), 7u);
  SetRandomSource([](unsigned) { return 0x1234u; });
  EXPECT_EQ(RandomInt(2147483647u), 0x1234u);
  SetRandomSource(nullptr);
}

TEST(Json, InsertionOrderAddWhenEmptyAndLenientGetters) {
  TFiscalJSONObject o;
  o.AddPair("z", "1").AddPair("a", "").AddPair("vazio", "", false).AddPair("n", 0LL, false).AddPair("v", 2.5);
  o.AddPairDate("d", EncodeDate(2024, 2, 29)).AddPairDate("semData", 0.0, false);
  TFiscalJSONArray arr;
  arr.AddElement(TFiscalJSONObject().AddPair("x", "y"));
  o.AddPair("lista", arr);
  EXPECT_EQ(o.ToJSON(), R"({"z":"1","a":"","v":2.5,"d":"2024-02-29","lista":[{"x":"y"}]})");
  auto p = TFiscalJSONObject::Parse(R"({"num":"1.234,5","int":"42","dt":"2024-05-01T10:00:00","obj":{"k":"v"}})");
  EXPECT_DOUBLE_EQ(p.AsFloat("num"), 1234.5);
  EXPECT_EQ(p.AsInteger("int"), 42);
  // Numbers far outside the integer range are cut at its limits.
  auto big = TFiscalJSONObject::Parse(R"({"a":1e300,"b":-1e300,"c":"1e300","d":12.9})");
  EXPECT_EQ(big.AsInteger("a"), std::numeric_limits<long long>::max());
  EXPECT_EQ(big.AsInteger("b"), std::numeric_limits<long long>::min());
  EXPECT_EQ(big.AsInteger("d"), 12);
  EXPECT_EQ(p.AsString("falta"), "");
  EXPECT_DOUBLE_EQ(p.AsISODateTime("dt"), EncodeDateTime(2024, 5, 1, 10));
  EXPECT_EQ(p.AsJSONObject("obj").AsString("k"), "v");
  EXPECT_EQ(p.AsJSONArray("obj").Count(), 0);
  EXPECT_THROW(TFiscalJSONObject::Parse("{quebrado"), EFiscalDFeException);
  auto br = TFiscalJSONObject::Parse(R"({"a":"15/03/2024 10:20:30","b":"15/03/2024","c":"2024-03-15"})");
  EXPECT_DOUBLE_EQ(br.AsDateTimeBr("a"), EncodeDateTime(2024, 3, 15, 10, 20, 30));
  EXPECT_DOUBLE_EQ(br.AsDateTimeBr("b"), EncodeDate(2024, 3, 15));
  EXPECT_EQ(br.AsDateTimeBr("falta"), 0);
}

// A reader asks of a member's kind before it reads a group: null, text or absent are not groups.
TEST(Json, MemberKinds) {
  const auto o = TFiscalJSONObject::Parse(R"({"obj":{},"lista":[],"nulo":null,"texto":"{}"})");
  struct Caso {
    const char* nome;
    bool objeto, lista;
  };
  for (const Caso& c : {Caso{"obj", true, false}, Caso{"lista", false, true}, Caso{"nulo", false, false},
                        Caso{"texto", false, false}, Caso{"falta", false, false}}) {
    EXPECT_EQ(o.IsObject(c.nome), c.objeto) << c.nome;
    EXPECT_EQ(o.IsArray(c.nome), c.lista) << c.nome;
  }
}

// Replies name a member in any case and may be a bare JSON string; a body written from what the issuer
// typed goes out even when the text is not UTF-8.
TEST(Json, LenientRepliesAndBodiesOfAnyText) {
  const auto o = TFiscalJSONObject::Parse(R"({"x":1,"SUCCESS":"true","sucesso":false,"ok":true})");
  EXPECT_EQ(o.NameNoCase({"Sucesso", "Success"}), "SUCCESS");  // the first in the document, as written
  EXPECT_EQ(o.NameNoCase({"falta"}), "");
  EXPECT_FALSE(o.IsBoolean("SUCCESS"));
  EXPECT_TRUE(o.IsBoolean("sucesso"));
  EXPECT_FALSE(o.IsBoolean("falta"));

  EXPECT_TRUE(TFiscalJSONObject::TryParse(R"( {"a":1} )").has_value());
  for (const char* t : {"[1]", "{quebrado", "", "\"a\""}) EXPECT_FALSE(TFiscalJSONObject::TryParse(t).has_value()) << t;

  struct Caso {
    const char* texto;
    bool json;
  };
  for (const Caso& c : {Caso{"\"tok\"", true}, Caso{"[1,2]", true}, Caso{"12", true}, Caso{"tok", false},
                        Caso{"{\"a\":", false}, Caso{"", false}})
    EXPECT_EQ(IsJSON(c.texto), c.json) << c.texto;
  EXPECT_EQ(ParseJSONString(R"("a\"b\u00e9")"), "a\"b\xc3\xa9");
  for (const char* t : {"\"aberto", "12", "{}", "tok"}) EXPECT_THROW(ParseJSONString(t), EFiscalDFeException) << t;

  const std::string latin1 = "Jos\xe9";  // not UTF-8
  TFiscalJSONObject corpo;
  corpo.AddPair("nome", latin1).AddPair("grupo", TFiscalJSONObject().AddPair("v", "a\"b"));
  EXPECT_EQ(corpo.ToJSON(TInvalidUTF8::Replace), "{\"nome\":\"Jos\xef\xbf\xbd\",\"grupo\":{\"v\":\"a\\\"b\"}}");
  // Written out as it stands, a text that is no UTF-8 is refused naming the member that holds it (an
  // array's item by its array's member).
  struct Invalido {
    json documento;
    std::string membro;
  };
  const std::vector<Invalido> invalidos = {
      {corpo.raw(), "nome"},
      {json{{"a", "ok"}, {"b", {{"c", json::array({"x", latin1})}}}}, "c"},
      {json::array({json{{"d", 1}}, latin1}), ""},
  };
  for (const auto& c : invalidos) {
    SCOPED_TRACE(c.documento.dump(-1, ' ', false, json::error_handler_t::replace));
    try {
      (c.documento.is_array() ? TFiscalJSONArray(c.documento).ToJSON() : TFiscalJSONObject(c.documento).ToJSON());
      ADD_FAILURE() << "written";
    } catch (const EFiscalJSONInvalidUTF8& e) {
      EXPECT_EQ(e.Member(), c.membro);
      EXPECT_EQ(e.Value(), latin1);
    }
  }
  EXPECT_EQ(TFiscalJSONArray().AddElement(latin1).ToJSON(TInvalidUTF8::Replace), "[\"Jos\xef\xbf\xbd\"]");
  EXPECT_EQ(QuoteJSON("p\"s\\w"), R"("p\"s\\w")");
  EXPECT_EQ(QuoteJSON(latin1), "\"Jos\xef\xbf\xbd\"");
}

TEST(QrCode, EncodesToAModuleMatrix) {
  TQrCode q = EncodeQrCode("https://www.nfse.gov.br/consulta?chave=12345678901234567890123456789012345678901234567890");
  EXPECT_GE(q.Width, 21);
  EXPECT_EQ(q.Dots.size(), static_cast<size_t>(q.Width * q.Width));
  // Finder patterns: dark corners, light separator.
  EXPECT_TRUE(q.Dark(0, 0));
  EXPECT_TRUE(q.Dark(q.Width - 1, 0));
  EXPECT_TRUE(q.Dark(0, q.Width - 1));
  EXPECT_FALSE(q.Dark(7, 7));
  EXPECT_THROW(EncodeQrCode(""), EFiscalDFeException);
}

}  // namespace
