// UTL_COMPRESS: LZ_COMPRESS and LZ_UNCOMPRESS of RAW and BLOB values in gzip's format (zlib), as
// Oracle's output is: what one writes the other and gzip read.

#include "engine/plsql/PlsqlPkgCommon.h"

#include <zlib.h>

namespace engine {

namespace {

constexpr const char *kCompress = "UTL_COMPRESS";

[[noreturn]] void UcDataError()
{
    PlsqlRaise(29294, QStringLiteral("A data error occurred during compression or uncompression."));
}

QByteArray UcCompress(const QByteArray &data, int quality)
{
    z_stream zs{};
    if (deflateInit2(&zs, quality, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        UcDataError();
    }
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        UcDataError();
    }
    return out;
}

QByteArray UcUncompress(const QByteArray &data)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) {
        UcDataError();
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            UcDataError();
        }
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
    } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        UcDataError();
    }
    return out;
}

int UcQuality(const TPlValue &v, bool given)
{
    const qint64 q = given ? PkInt(v).value_or(6) : 6;
    if (q < 1 || q > 9) {
        PlsqlRaise(29261, QStringLiteral("bad argument"));
    }
    return int(q);
}

}  // namespace

void PlsqlRegisterUtlCompress()
{
    const char *p = kCompress;
    PlsqlDefineBuiltin(p, "LZ_COMPRESS(SRC RAW, QUALITY BINARY_INTEGER :=) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
        if (a[0].IsNull()) {
            return TPlValue();
        }
        return PkRawValue(UcCompress(PkRaw(a[0]), UcQuality(a[1], g[1])));
    });
    PlsqlDefineBuiltin(p, "LZ_UNCOMPRESS(SRC RAW) RAW", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        if (a[0].IsNull()) {
            return TPlValue();
        }
        return PkRawValue(UcUncompress(PkRaw(a[0])));
    });
    PlsqlDefineBuiltin(p, "LZ_COMPRESS(SRC BLOB, DST IN OUT BLOB, QUALITY BINARY_INTEGER :=)",
                       [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &g) {
                           a[1] = a[0].IsNull() ? TPlValue() : PkRawValue(UcCompress(PkRaw(a[0]), UcQuality(a[2], g[2])));
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(p, "LZ_UNCOMPRESS(SRC BLOB, DST IN OUT BLOB)", [](TPlsqlRunContext &, TPkgArgs &a, const TPkgGiven &) {
        a[1] = a[0].IsNull() ? TPlValue() : PkRawValue(UcUncompress(PkRaw(a[0])));
        return TPlValue();
    });
}

}  // namespace engine
