#pragma once

// What the export writers (Exporter*.cpp) share: line ends, HTML colours and escapes, and what
// a field holds.

#include "core/ConfigStore.h"
#include "core/SystemUtils.h"
#include "dac/OraField.h"
#include "dac/OraTypes.h"
#include "oracle/OracleManager.h"

#include <QColor>
#include <QString>

namespace {

const QString CRLF = QStringLiteral("\r\n");

inline QString HtmlColor(TColor Color)
{
    return ColorToHtml(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF));
}

inline QString HtmlEscape(const QString &S)
{
    QString r = S.toHtmlEscaped();
    r.replace(u'\'', QStringLiteral("&#39;"));
    return r;
}

inline bool IsTextField(const TOraField &Field)
{
    switch (Field.DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

inline bool IsLobType(TOraDataType T)
{
    return T == odtClob || T == odtNClob || T == odtBlob || T == odtBFile;
}

inline TOracleManager *Mgr()
{
    return TOracleManager::Instance();
}

} // namespace
