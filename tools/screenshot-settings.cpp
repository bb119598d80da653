// Takes the settings dialog screenshot under a bare X server (see screenshot-settings.sh): the
// dialog opened on its Formatter page, the preview showing the formatted sample. Writes the PNG
// file into the folder named by its argument.

#include "app/StartUp.h"
#include "core/FrameConfig.h"
#include "workspace/SettingsDialog.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    RegisterProgramUnits();
    CreateConfigStore();
    // The Formatter page when it is there, else the dialog's own start page.
    InterfaceConfig()->SettingsStartPage = QStringLiteral("TfreSettingsFormatter");
    int result = 0;
    {
        TfrmSettings dialog;
        dialog.resize(900, 640);
        dialog.show();
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(50);
        }
        if (!dialog.FindPage(QStringLiteral("TfreSettingsFormatter"))) {
            std::fprintf(stderr, "no Formatter page registered: the shot shows the start page\n");
            result = 1;
        }
        dialog.grab().save(out + QStringLiteral("/settings-dialog-formatter.png"));
        dialog.reject();
    }
    FreeConfigStore();
    return result;
}
