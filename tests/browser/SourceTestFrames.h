#pragma once

// A browser frame whose "Source" page holds a source viewer, filled with 100 numbered lines for
// the selected object.

#include "browser/BrowserPageControl.h"
#include "browser/OracleBrowser.h"
#include "browser/SourceViewer.h"

#include <QVBoxLayout>

inline QString NumberedLines(int Count)
{
    QStringList lines;
    for (int i = 1; i <= Count; ++i) {
        lines << QStringLiteral("select %1 from dual;").arg(i);
    }
    return lines.join(QLatin1Char('\n'));
}

// A browser frame with a "Source" page holding a source viewer of 100 lines.
class TTestSourceBrowser : public TfreOracleBrowser
{
    Q_OBJECT
public:
    explicit TTestSourceBrowser(QWidget *parent = nullptr) : TfreOracleBrowser(parent)
    {
        auto *columns = new QWidget;
        AddPage(columns, QStringLiteral("Columns"));
        auto *source = new QWidget;
        auto *layout = new QVBoxLayout(source);
        Viewer = new TfreSourceViewer(source);
        Viewer->setObjectName(QStringLiteral("svrSource"));
        layout->addWidget(Viewer);
        AddPage(source, QStringLiteral("Source"));
        Loaded();
    }
    void LoadPage(int PageIndex) override
    {
        TfreOracleBrowser::LoadPage(PageIndex);
        if (pcMain->tabText(PageIndex) == QLatin1String("Source")) {
            Viewer->SetSource(Selected().Caption, NumberedLines(100), 0);
        }
    }
    TfreSourceViewer *Viewer = nullptr;
};

