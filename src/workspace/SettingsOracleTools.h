#pragma once

#include "core/BasicSettingsPage.h"

class QLineEdit;
class QPushButton;
class QToolButton;
struct TOraHome;

// The "Tools" settings page: the paths of Oracle's command-line tools and the NLS language they
// run with. "Auto detect" fills the paths from the Oracle home in use.
class TfreSettingsOracleTools : public TfreBasicSettingsPage
{
    Q_OBJECT
public:
    explicit TfreSettingsOracleTools(QWidget *owner = nullptr);

    QString GetDescription() const override { return tr("Tools"); }
    void LoadSettings() override;
    void SaveSettings() override;

    // The stored forced home, else the default home of the list of homes; the boxes of the tools
    // found there (executable files only) get their paths, the others keep their text.
    void AutoDetect();
    // The folders a home's tools are looked for in: "bin" below a home, and an Instant Client's
    // folder itself.
    static QStringList ToolFolders(const TOraHome &Home);

    QLineEdit *edtNLSLanguage = nullptr;
    QLineEdit *edtExpDpPath = nullptr;
    QLineEdit *edtImpDpPath = nullptr;
    QLineEdit *edtLoadJavaPath = nullptr;
    QLineEdit *edtSQLLdrPath = nullptr;
    QLineEdit *edtSQLPlusPath = nullptr;
    QLineEdit *edtTkProfPath = nullptr;
    QPushButton *btnAutoDetect = nullptr;

private:
    void Browse(QLineEdit *Edit);
};
