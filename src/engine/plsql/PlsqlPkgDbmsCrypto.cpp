// DBMS_CRYPTO (hashes, MACs, random values, block and stream ciphers with their chaining and
// padding modifiers) and DBMS_OBFUSCATION_TOOLKIT.MD5. Hashes and MACs go through Qt Core;
// ciphers run on OpenSSL's libcrypto.

#include "engine/plsql/PlsqlLob.h"
#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/plsql/PlsqlStored.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace engine {

namespace {

constexpr const char *kCrypto = "DBMS_CRYPTO";

constexpr int kEncryptDes = 1;
constexpr int kEncrypt3Des2Key = 2;
constexpr int kEncrypt3Des = 3;
constexpr int kEncryptAes128 = 6;
constexpr int kEncryptAes192 = 7;
constexpr int kEncryptAes256 = 8;
constexpr int kEncryptRc4 = 129;
constexpr int kChainCbc = 256;
constexpr int kChainCfb = 512;
constexpr int kChainEcb = 768;
constexpr int kChainOfb = 1024;
constexpr int kPadPkcs5 = 4096;
constexpr int kPadNone = 8192;
constexpr int kPadZero = 12288;

std::optional<QCryptographicHash::Algorithm> DcHash(qint64 typ)
{
    switch (typ) {
    case 1: return QCryptographicHash::Md4;
    case 2: return QCryptographicHash::Md5;
    case 3: return QCryptographicHash::Sha1;
    case 4: return QCryptographicHash::Sha256;
    case 5: return QCryptographicHash::Sha384;
    case 6: return QCryptographicHash::Sha512;
    default: return std::nullopt;
    }
}

std::optional<QCryptographicHash::Algorithm> DcMac(qint64 typ)
{
    switch (typ) {
    case 1: return QCryptographicHash::Md5;
    case 2: return QCryptographicHash::Sha1;
    case 3: return QCryptographicHash::Sha256;
    case 4: return QCryptographicHash::Sha384;
    case 5: return QCryptographicHash::Sha512;
    default: return std::nullopt;
    }
}

[[noreturn]] void DcInvalidSuite()
{
    PlsqlRaise(28827, QStringLiteral("invalid cipher type"));
}

// DES and RC4 live in OpenSSL's legacy provider from version 3 on. The providers are loaded
// once and unloaded at exit: OpenSSL's own clean-up, which runs after this object's destructor
// (it was registered when the first load started OpenSSL), frees only what nobody holds.
class TDcProviders
{
public:
    TDcProviders()
    {
        OPENSSL_init_crypto(0, nullptr);
        FLegacy = OSSL_PROVIDER_load(nullptr, "legacy");
        FDefault = OSSL_PROVIDER_load(nullptr, "default");
    }
    ~TDcProviders()
    {
        for (OSSL_PROVIDER *p : {FDefault, FLegacy}) {
            if (p != nullptr) {
                OSSL_PROVIDER_unload(p);
            }
        }
    }
    TDcProviders(const TDcProviders &) = delete;
    TDcProviders &operator=(const TDcProviders &) = delete;

private:
    OSSL_PROVIDER *FLegacy = nullptr;
    OSSL_PROVIDER *FDefault = nullptr;
};

void DcLoadProviders()
{
    static const TDcProviders providers;
}

struct TDcSuite {
    const EVP_CIPHER *Cipher = nullptr;
    int KeyBytes = 0;
    int Padding = kPadPkcs5;
    bool Stream = false;
};

TDcSuite DcSuite(qint64 typ)
{
    DcLoadProviders();
    TDcSuite s;
    if (typ == kEncryptRc4) {
        s.Cipher = EVP_rc4();
        s.KeyBytes = 16;
        s.Stream = true;
        s.Padding = kPadNone;
        if (!s.Cipher) {
            DcInvalidSuite();
        }
        return s;
    }
    const int algorithm = int(typ & 0xFF);
    const int chain = int(typ & 0xF00);
    const int padding = int(typ & 0xF000);
    if (chain != kChainCbc && chain != kChainCfb && chain != kChainEcb && chain != kChainOfb) {
        DcInvalidSuite();
    }
    if (padding != kPadPkcs5 && padding != kPadNone && padding != kPadZero) {
        DcInvalidSuite();
    }
    s.Padding = padding;
    const auto pick = [chain](const EVP_CIPHER *cbc, const EVP_CIPHER *cfb, const EVP_CIPHER *ecb, const EVP_CIPHER *ofb) {
        return chain == kChainCbc ? cbc : chain == kChainCfb ? cfb : chain == kChainEcb ? ecb : ofb;
    };
    switch (algorithm) {
    case kEncryptDes:
        s.Cipher = pick(EVP_des_cbc(), EVP_des_cfb64(), EVP_des_ecb(), EVP_des_ofb());
        s.KeyBytes = 8;
        break;
    case kEncrypt3Des2Key:
        s.Cipher = pick(EVP_des_ede_cbc(), EVP_des_ede_cfb64(), EVP_des_ede_ecb(), EVP_des_ede_ofb());
        s.KeyBytes = 16;
        break;
    case kEncrypt3Des:
        s.Cipher = pick(EVP_des_ede3_cbc(), EVP_des_ede3_cfb64(), EVP_des_ede3_ecb(), EVP_des_ede3_ofb());
        s.KeyBytes = 24;
        break;
    case kEncryptAes128:
        s.Cipher = pick(EVP_aes_128_cbc(), EVP_aes_128_cfb128(), EVP_aes_128_ecb(), EVP_aes_128_ofb());
        s.KeyBytes = 16;
        break;
    case kEncryptAes192:
        s.Cipher = pick(EVP_aes_192_cbc(), EVP_aes_192_cfb128(), EVP_aes_192_ecb(), EVP_aes_192_ofb());
        s.KeyBytes = 24;
        break;
    case kEncryptAes256:
        s.Cipher = pick(EVP_aes_256_cbc(), EVP_aes_256_cfb128(), EVP_aes_256_ecb(), EVP_aes_256_ofb());
        s.KeyBytes = 32;
        break;
    default: DcInvalidSuite();
    }
    // feedback modes are stream modes: nothing to pad
    s.Stream = chain == kChainCfb || chain == kChainOfb;
    if (!s.Cipher) {
        DcInvalidSuite();
    }
    return s;
}

// The bytes of a CLOB argument: its text in the database character set, AL32UTF8.
QByteArray DcClobBytes(TPlsqlRunContext &ctx, const TPlValue &v)
{
    if (PlIsLocator(v)) {
        return PlLobText(ctx, *static_cast<const TPlLob *>(v.C.get())).toUtf8();
    }
    return PkText(v).toUtf8();
}

// A BLOB result: its bytes as hexadecimal digits, with no RAW's length limit.
TPlValue DcBlobValue(const QByteArray &bytes)
{
    return TPlValue::Str(QString::fromLatin1(bytes.toHex().toUpper()));
}

// ENCRYPT / DECRYPT of data with typ, key and iv (arguments a[from], a[from + 1], a[from + 2]):
// a NULL IV is a block of zero bytes.
QByteArray DcCipher(QByteArray data, const TPkgArgs &a, size_t from, bool encrypt)
{
    if (a[from].IsNull()) {
        PlsqlRaise(28829, QStringLiteral("no cipher type specified"));
    }
    const TDcSuite suite = DcSuite(*PkInt(a[from]));
    const QByteArray key = PkRaw(a[from + 1]);
    if (key.isEmpty()) {
        PlsqlRaise(28239, QStringLiteral("no key provided"));
    }
    if (key.size() < suite.KeyBytes) {
        PlsqlRaise(28234, QStringLiteral("key length too short"));
    }
    const int block = EVP_CIPHER_get_block_size(suite.Cipher);
    QByteArray iv = PkRaw(a[from + 2]);
    const int ivBytes = EVP_CIPHER_get_iv_length(suite.Cipher);
    iv = iv.left(ivBytes);
    iv.append(ivBytes - iv.size(), '\0');
    if (encrypt && suite.Padding == kPadZero && !suite.Stream && data.size() % block != 0) {
        data.append(block - data.size() % block, '\0');
    }
    if (!suite.Stream && suite.Padding != kPadPkcs5 && data.size() % block != 0) {
        PlsqlRaise(28817, QStringLiteral("PL/SQL function returned an error."));
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = ivBytes > 0 ? reinterpret_cast<const unsigned char *>(iv.constData()) : nullptr;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), suite.Cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
        (suite.Stream && EVP_CIPHER_CTX_set_key_length(ctx.get(), suite.KeyBytes) != 1) ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, k, v, encrypt ? 1 : 0) != 1) {
        DcInvalidSuite();
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), suite.Padding == kPadPkcs5 && !suite.Stream ? 1 : 0);
    QByteArray out(data.size() + block, '\0');
    int written = 0;
    int last = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1) {
        // a wrong key or damaged data leaves padding that does not check
        PlsqlRaise(28817, QStringLiteral("PL/SQL function returned an error."));
    }
    out.resize(written + last);
    return out;
}

}  // namespace

void PlsqlRegisterDbmsCrypto()
{
    struct TConst {
        const char *Name;
        int Value;
    };
    for (const TConst c :
         {TConst{"HASH_MD4", 1}, TConst{"HASH_MD5", 2}, TConst{"HASH_SH1", 3}, TConst{"HASH_SH256", 4}, TConst{"HASH_SH384", 5},
          TConst{"HASH_SH512", 6}, TConst{"HMAC_MD5", 1}, TConst{"HMAC_SH1", 2}, TConst{"HMAC_SH256", 3}, TConst{"HMAC_SH384", 4},
          TConst{"HMAC_SH512", 5}, TConst{"ENCRYPT_DES", kEncryptDes}, TConst{"ENCRYPT_3DES_2KEY", kEncrypt3Des2Key},
          TConst{"ENCRYPT_3DES", kEncrypt3Des}, TConst{"ENCRYPT_AES128", kEncryptAes128}, TConst{"ENCRYPT_AES192", kEncryptAes192},
          TConst{"ENCRYPT_AES256", kEncryptAes256}, TConst{"ENCRYPT_RC4", kEncryptRc4}, TConst{"CHAIN_CBC", kChainCbc},
          TConst{"CHAIN_CFB", kChainCfb}, TConst{"CHAIN_ECB", kChainEcb}, TConst{"CHAIN_OFB", kChainOfb},
          TConst{"PAD_PKCS5", kPadPkcs5}, TConst{"PAD_NONE", kPadNone}, TConst{"PAD_ZERO", kPadZero},
          TConst{"DES_CBC_PKCS5", kEncryptDes + kChainCbc + kPadPkcs5},
          TConst{"DES3_CBC_PKCS5", kEncrypt3Des + kChainCbc + kPadPkcs5}}) {
        PlsqlDefineBuiltinConstant(kCrypto, c.Name, TPlValue::Int(c.Value));
    }
    PlsqlDefineBuiltinException(kCrypto, "CIPHERSUITEINVALID", 28827);
    PlsqlDefineBuiltinException(kCrypto, "CIPHERSUITENULL", 28829);
    PlsqlDefineBuiltinException(kCrypto, "KEYNULL", 28239);
    PlsqlDefineBuiltinException(kCrypto, "KEYBADSIZE", 28234);
    PlsqlDefineBuiltinException(kCrypto, "DOUBLEENCRYPTION", 28233);
    // HASH and MAC of a RAW or BLOB take its bytes, of a CLOB its text as AL32UTF8 bytes.
    const auto hash = [](const QByteArray &data, const TPkgArgs &a) {
        const std::optional<QCryptographicHash::Algorithm> algorithm = DcHash(PkInt(a[1]).value_or(0));
        if (!algorithm) {
            DcInvalidSuite();
        }
        return PkRawValue(QCryptographicHash::hash(data, *algorithm));
    };
    const auto mac = [](const QByteArray &data, const TPkgArgs &a) {
        const std::optional<QCryptographicHash::Algorithm> algorithm = DcMac(PkInt(a[1]).value_or(0));
        if (!algorithm) {
            DcInvalidSuite();
        }
        if (a[2].IsNull()) {
            PlsqlRaise(28239, QStringLiteral("no key provided"));
        }
        return PkRawValue(QMessageAuthenticationCode::hash(data, PkRaw(a[2]), *algorithm));
    };
    for (const char *header :
         {"HASH(SRC RAW, TYP PLS_INTEGER) RAW", "HASH(SRC BLOB, TYP PLS_INTEGER) RAW"}) {
        PlsqlDefineBuiltin(kCrypto, header,
                           [hash](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                               return hash(PkRaw(a[0]), a);
                           });
    }
    for (const char *header : {"MAC(SRC RAW, TYP PLS_INTEGER, KEY RAW) RAW",
                               "MAC(SRC BLOB, TYP PLS_INTEGER, KEY RAW) RAW"}) {
        PlsqlDefineBuiltin(kCrypto, header,
                           [mac](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                               return mac(PkRaw(a[0]), a);
                           });
    }
    const TPlExternalParam clobSrc{
        QStringLiteral("SRC"), TPlParamMode::pmIn, false, pcString, false, false, true};
    PkgAdd(
        kCrypto, "HASH", true, {clobSrc, PkgIn("TYP", pcNumber)},
        [hash](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            return hash(DcClobBytes(ctx, a[0]), a);
        },
        PlsqlReturnsRaw);
    PkgAdd(
        kCrypto, "MAC", true, {clobSrc, PkgIn("TYP", pcNumber), PkgIn("KEY", pcString)},
        [mac](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            return mac(DcClobBytes(ctx, a[0]), a);
        },
        PlsqlReturnsRaw);
    PlsqlDefineBuiltin(kCrypto, "RANDOMBYTES(NUMBER_BYTES POSITIVE) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const qint64 n = PkInt(a[0]).value_or(0);
        if (n < 1 || n > 32767) {
            PkValueError();
        }
        QByteArray out(n, '\0');
        QRandomGenerator::system()->generate(out.begin(), out.end());
        return PkRawValue(out);
    });
    PlsqlDefineBuiltin(kCrypto, "RANDOMINTEGER BINARY_INTEGER", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
        return TPlValue::Int(qint32(QRandomGenerator::system()->generate()));
    });
    // RANDOMNUMBER: an integer of 128 random bits.
    PlsqlDefineBuiltin(kCrypto, "RANDOMNUMBER NUMBER", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
        const quint64 high = QRandomGenerator::system()->generate64();
        const quint64 low = QRandomGenerator::system()->generate64();
        const TPlValue h = PlToNumber(TPlValue::Str(QString::number(high)));
        const TPlValue l = PlToNumber(TPlValue::Str(QString::number(low)));
        const TPlValue shift = PlToNumber(TPlValue::Str(QStringLiteral("18446744073709551616")));
        return PlArithmetic(TBinaryOp::boAdd, PlArithmetic(TBinaryOp::boMul, h, shift), l);
    });
    PlsqlDefineBuiltin(kCrypto, "ENCRYPT(SRC RAW, TYP PLS_INTEGER, KEY RAW, IV RAW :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return PkRawValue(DcCipher(PkRaw(a[0]), a, 1, true));
                       });
    PlsqlDefineBuiltin(kCrypto, "DECRYPT(SRC RAW, TYP PLS_INTEGER, KEY RAW, IV RAW :=) RAW",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
                           return PkRawValue(DcCipher(PkRaw(a[0]), a, 1, false));
                       });
    // The procedure forms write the result into DST from SRC: a CLOB source is encrypted as its
    // AL32UTF8 bytes, and decrypted bytes written to a CLOB are read back as such.
    const auto lobParam = [](const char *name, TPlParamMode mode, bool clob) {
        return TPlExternalParam{
            QString::fromLatin1(name), mode, false, pcString, false, false, clob};
    };
    const auto cipherParams = [lobParam](bool clobDst, bool clobSrc) {
        return std::vector<TPlExternalParam>{lobParam("DST", TPlParamMode::pmInOut, clobDst),
                                             lobParam("SRC", TPlParamMode::pmIn, clobSrc),
                                             PkgIn("TYP", pcNumber), PkgIn("KEY", pcString),
                                             PkgIn("IV", pcString, true)};
    };
    PkgAdd(kCrypto, "ENCRYPT", false, cipherParams(false, false),
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               a[0] = DcBlobValue(DcCipher(PkRaw(a[1]), a, 2, true));
               return TPlValue();
           });
    PkgAdd(kCrypto, "ENCRYPT", false, cipherParams(false, true),
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               a[0] = DcBlobValue(DcCipher(DcClobBytes(ctx, a[1]), a, 2, true));
               return TPlValue();
           });
    PkgAdd(kCrypto, "DECRYPT", false, cipherParams(false, false),
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               a[0] = DcBlobValue(DcCipher(PkRaw(a[1]), a, 2, false));
               return TPlValue();
           });
    PkgAdd(kCrypto, "DECRYPT", false, cipherParams(true, false),
           [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
               a[0] = TPlValue::Str(QString::fromUtf8(DcCipher(PkRaw(a[1]), a, 2, false)));
               return TPlValue();
           });

    // DBMS_OBFUSCATION_TOOLKIT.MD5 of a RAW (the form real code calls, through CAST_TO_RAW).
    PlsqlDefineBuiltin("DBMS_OBFUSCATION_TOOLKIT", "MD5(INPUT RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        return PkRawValue(QCryptographicHash::hash(PkRaw(a[0]), QCryptographicHash::Md5));
    });
}

}  // namespace engine
