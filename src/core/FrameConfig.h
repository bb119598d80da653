#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

// The settings the program frame (main window, base forms, module windows) reads, in one place,
// so that the frame does not depend on how the configuration store lays its items out.

enum TBrenvoTabStyle { tseDefault, tseButton, tseRounded, tsePyramid };
enum TCreateNewWindows { cnwOnlyOne, cnwOnePerConnection, cnwUnlimited };
enum TConnectionStartType { cstLoginHistory, cstConnectionManager, cstNone };

struct TFrameSettings {
    TBrenvoTabStyle TabStyle = tseDefault;
    QColor ModuleButtonbarColor = QColor(0xD7, 0xD7, 0xD7);
    QColor MainScreenColor = QColor(0x5B, 0x5B, 0x5B);
    QColor MainModuleColor = QColor(0xF0, 0xF0, 0xF0);
    QColor MainCaptionColor = QColor(0x7B, 0x7B, 0x7B);
    TCreateNewWindows CreateNewWindows = cnwOnePerConnection;
    QStringList DefaultWindows = {QStringLiteral("TModuleSQLEditor=True")};
    TConnectionStartType ConnectionStartType = cstLoginHistory;
    bool NavigatorVisible = true;
    int MainTreeWidth = 169;
    bool CheckForRunningTransactions = true;
};

// The live settings of the frame; the configuration store fills them when it reads.
TFrameSettings &FrameSettings();

// Reads the whole frame configuration from the store.
void ReadFrameSettings();
// Writes the navigator width only (the main window's part of quitting).
void WriteNavigatorSize();

// Window geometry under FormPos\<class name>.
// False when nothing is stored for the form (it keeps its design-time place).
bool ReadFormPos(QWidget *form);
void WriteFormPos(QWidget *form);

// The configuration store's life: made first by the main window (reading the whole
// configuration) and freed last.
void CreateConfigStore();
void FreeConfigStore();
