// The script reader: any text of a script is cut into elements (statements, PL/SQL blocks and the
// command-line client's commands) or gives the reader's error; it never fails otherwise and always
// moves on (a reader that stops moving shows as the fuzzer's time-out).
#include "FuzzSupport.h"

#include "core/TextUtils.h"
#include "language/ScriptExecutor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnsureApplication(true);
    QStringList lines;
    SplitLines(FuzzText(data, size), lines);
    TOracleScriptExecutor executor;
    int lineNr = 0;
    int skipped = 0;
    QString previousLine;
    try {
        while (auto element = executor.GetNextElement(lines, lineNr, skipped, previousLine)) {
            element->Statement();
            element->BatchSQL();
        }
    } catch (const EScriptError &) {
        // the reader's own error (an unterminated block, a bad command), as the user sees it
    }
    return 0;
}
