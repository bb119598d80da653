// DBMS_RANDOM: pseudo-random numbers and strings. Each session runs on its own worker thread, so
// the generator is kept per thread; SEED makes the sequence that follows repeatable.

#include "engine/plsql/PlsqlPkgCommon.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <random>

namespace engine {

namespace {

constexpr const char *kRandom = "DBMS_RANDOM";

std::mt19937_64 &DrGenerator()
{
    thread_local std::mt19937_64 generator(QRandomGenerator::system()->generate64());
    return generator;
}

// A number in [0, 1) with 38 significant digits, as VALUE returns it.
TPlValue DrValue()
{
    std::uniform_int_distribution<int> digit(0, 9);
    QString text = QStringLiteral("0.");
    for (int i = 0; i < 38; ++i) {
        text += QLatin1Char(char('0' + digit(DrGenerator())));
    }
    return PlToNumber(TPlValue::Str(text));
}

void DrSeed(const QByteArray &seed)
{
    const QByteArray h = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    std::seed_seq seq(h.begin(), h.end());
    DrGenerator().seed(seq);
}

}  // namespace

void PlsqlRegisterDbmsRandom()
{
    const auto seedNumber = [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        DrSeed(QByteArray::number(PkInt(a[0]).value_or(0)));
        return TPlValue();
    };
    PlsqlDefineBuiltin(kRandom, "INITIALIZE(VAL BINARY_INTEGER)", seedNumber);
    PlsqlDefineBuiltin(kRandom, "SEED(VAL BINARY_INTEGER)", seedNumber);
    PlsqlDefineBuiltin(kRandom, "SEED(VAL VARCHAR2)", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        DrSeed(QByteArray("s") + PkText(a[0]).toUtf8());
        return TPlValue();
    });
    PlsqlDefineBuiltin(kRandom, "TERMINATE", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) { return TPlValue(); });
    PlsqlDefineBuiltin(kRandom, "VALUE NUMBER", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) { return DrValue(); });
    PlsqlDefineBuiltin(kRandom, "VALUE(LOW NUMBER, HIGH NUMBER) NUMBER", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (a[0].IsNull() || a[1].IsNull()) {
            return TPlValue();
        }
        const TPlValue low = PlToNumber(a[0]);
        const TPlValue span = PlArithmetic(TBinaryOp::boSub, PlToNumber(a[1]), low);
        return PlArithmetic(TBinaryOp::boAdd, low, PlArithmetic(TBinaryOp::boMul, DrValue(), span));
    });
    PlsqlDefineBuiltin(kRandom, "NORMAL NUMBER", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
        std::normal_distribution<double> normal(0.0, 1.0);
        return PlNormalizeDouble(normal(DrGenerator()));
    });
    PlsqlDefineBuiltin(kRandom, "RANDOM BINARY_INTEGER", [](TPlsqlRunContext &, TPkgArgs &, const TPkgGiven &) {
        std::uniform_int_distribution<qint64> any(-2147483648LL, 2147483647LL);
        return TPlValue::Int(any(DrGenerator()));
    });
    // STRING(opt, len): U upper-case letters, L lower-case, A both, X upper-case letters and
    // digits, P any printable character; any other option means U. At most 4000 characters.
    PlsqlDefineBuiltin(kRandom, "STRING(OPT CHAR, LEN NUMBER) VARCHAR2", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        const QString opt = PkText(a[0]).left(1).toUpper();
        const qint64 len = std::min<qint64>(PkInt(a[1]).value_or(0), 4000);
        QString alphabet;
        if (opt == QLatin1String("L")) {
            alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        } else if (opt == QLatin1String("A")) {
            alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        } else if (opt == QLatin1String("X")) {
            alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        } else if (opt == QLatin1String("P")) {
            for (char c = ' '; c <= '~'; ++c) {
                alphabet += QLatin1Char(c);
            }
        } else {
            alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        }
        std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
        QString out;
        for (qint64 i = 0; i < len; ++i) {
            out += alphabet[pick(DrGenerator())];
        }
        return TPlValue::Str(out);
    });
}

}  // namespace engine
