// The XML loaders of the program's files: the settings folder's connection history, connection
// definitions, statement history, browser settings, formatter settings and table aliases,
// projects, diagrams, unit-test groups and the documentation catalogue with its settings.
// Any file content loads or raises the loader's error; nothing else. The first byte picks the
// loader, the rest is the file.
#include "FuzzSupport.h"

#include "browser/BrowserManager.h"
#include "diagram/DiagramFile.h"
#include "diagram/DiagramModel.h"
#include "editors/StatementHistory.h"
#include "editors/TableAliases.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTests.h"
#include "language/FormatSQLMgr.h"
#include "language/SQLFormatLoader.h"
#include "oracle/ConnectionDefinitions.h"
#include "oracle/ConnectionHistory.h"
#include "workspace/OracleHelpFiles.h"
#include "workspace/OracleHelpModel.h"
#include "workspace/ProjectFile.h"
#include "workspace/ProjectModel.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <exception>
#include <memory>

namespace {

const QString &ScratchFile()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (!dir) {
        QStandardPaths::setTestModeEnabled(true);
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("input.xml"));
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnsureApplication(true);
    if (size == 0) {
        return 0;
    }
    const QString &path = ScratchFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    try {
        switch (data[0] % 11) {
        case 0: {
            TdtmConnectionHistory history;
            history.LoadFromFile(path);
            break;
        }
        case 1: {
            THistoryList list(50);
            TdtmHistoryLoader().LoadFromFile(path, list);
            break;
        }
        case 2: {
            TProject project(path);
            TdtmProjectLoader().LoadFromFile(path, project);
            break;
        }
        case 3: {
            TBrenvoDiagram diagram;
            TdtmDiagramLoader().LoadFromFile(path, diagram);
            break;
        }
        case 4: {
            TUnitTestGroupList groups;
            TdtmUnitTestLoader().LoadFromFile(path, groups);
            break;
        }
        case 5:
            TdtmOracleHelpLoader().LoadFromFile(path);
            break;
        case 6: {
            TOracleHelpVersionList versions;
            versions.AddVersion(QStringLiteral("19"));
            TdtmOracleHelpSettingsLoader().LoadFromFile(path, versions);
            break;
        }
        case 7: {
            TdtmConnectionManager definitions;
            definitions.LoadFromFile(path);
            break;
        }
        case 8: {
            TdtmBrowserManager browser(nullptr, false);
            browser.LoadFromFile(path);
            break;
        }
        case 9:
            TdtmSQLFormatLoader().LoadFromFile(path);
            break;
        case 10:
            TdtmShortcutLoader().LoadFromFile(path);
            break;
        }
    } catch (const std::runtime_error &) {
        // the loader's own error for a file it cannot read, as the user sees it
    }
    return 0;
}
