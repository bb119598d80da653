// Settings dialog speed: opening the dialog with every registered page loaded (the font lists
// included), and, when the formatter page is there, re-formatting its preview holding a 200-line
// text after one of its options changed. Goals: shown in under 300 ms, preview under 50 ms.
#include "app/StartUp.h"
#include "core/BasicSettingsPage.h"
#include "core/FrameConfig.h"
#include "workspace/SettingsDialog.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int BenchSettingsRuns = 7;

// 200 lines of SQL and PL/SQL for the preview.
QString BenchSettingsText()
{
    QStringList lines;
    for (int n = 0; lines.size() < 200; ++n) {
        lines << QStringLiteral("select e.empno, e.ename, d.dname from emp e join dept d on "
                                "d.deptno = e.deptno where e.sal > %1 order by e.ename;")
                     .arg(n * 100)
              << QStringLiteral("create or replace procedure raise_%1 (p_id in number) is").arg(n)
              << QStringLiteral("  v_sal number;") << QStringLiteral("begin")
              << QStringLiteral("  select sal into v_sal from emp where empno = p_id;")
              << QStringLiteral("  if v_sal < 1000 then update emp set sal = sal * 1.1 where "
                                "empno = p_id; end if;")
              << QStringLiteral("end;") << QStringLiteral("/");
    }
    lines.resize(200);
    return lines.join(u'\n');
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // The run keeps its settings in a folder of its own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    RegisterProgramUnits();
    CreateConfigStore();

    std::vector<double> shown;
    std::vector<double> preview;
    int pages = 0;
    bool formatter = false;
    int previewLines = 0;
    const QString text = BenchSettingsText();
    for (int run = 0; run < BenchSettingsRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            TfrmSettings dialog;
            dialog.show();
            QCoreApplication::processEvents();
            shown.push_back(double(timer.nsecsElapsed()) / 1e6);
            pages = int(dialog.Pages().size());

            if (TfreBasicSettingsPage *page =
                    dialog.FindPage(QStringLiteral("TfreSettingsFormatter"))) {
                auto *memo = page->findChild<QsciScintilla *>(QStringLiteral("sePreview"));
                auto *option = page->findChild<QComboBox *>(QStringLiteral("cbbCharcaseKeyWord"));
                if (memo != nullptr && option != nullptr) {
                    formatter = true;
                    memo->setText(text);
                    timer.restart();
                    option->setCurrentIndex((option->currentIndex() + 1) % option->count());
                    QCoreApplication::processEvents();
                    preview.push_back(double(timer.nsecsElapsed()) / 1e6);
                    // The preview must really have been formatted again: its keywords changed.
                    if (memo->text() == text || memo->lines() < 200) {
                        std::printf("the preview was not re-formatted (%d lines)\n", memo->lines());
                        return 1;
                    }
                    previewLines = memo->lines();
                }
            }
            dialog.reject();
        }
    }
    std::printf(
        "settings dialog with %d pages shown: median %.1f ms over %d runs (goal < 300 ms)\n", pages,
        Median(shown), BenchSettingsRuns);
    if (formatter) {
        std::printf("formatter preview of 200 lines (%d formatted) re-formatted after a keyword "
                    "case change: median %.1f ms (goal < 50 ms)\n",
                    previewLines, Median(preview));
    } else {
        std::printf("formatter preview: no formatter page registered, not measured\n");
    }
    FreeConfigStore();
    return 0;
}
