// The SQL formatter: any text comes back formatted, or unchanged where it cannot be laid out
// without changing its meaning; merging and stripping comments never fail.
#include "FuzzSupport.h"

#include "language/FormatSQLMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnsureApplication(true);
    TFormatSQLManager formatter;
    formatter.UseOwnSettings = true;
    // The first byte picks a layout, so the settings that change the layout's paths are fuzzed too.
    if (size > 0) {
        const uint8_t pick = data[0];
        formatter.AlignFieldList = pick & 1;
        formatter.BreakAfterSQL = pick & 2;
        formatter.RightAlignKeywords = pick & 4;
        formatter.ReformatComment = pick & 8;
        formatter.MaxLineLen = (pick & 16) ? 40 : 0;
        formatter.Indent = (pick & 32) ? 4 : 1;
    }
    const QString text = FuzzText(data, size);
    formatter.SetSQL(text);
    formatter.FormatSQL();
    formatter.SetSQL(text);
    formatter.MergeSQL();
    formatter.SetSQL(text);
    formatter.StripCommentSQL();
    return 0;
}
