#pragma once

// The script exporter's "Compare" page: loads two schemas, each from any open connection, into
// dictionaries and lists the objects only in one of them or differing; a difference opens the
// two DDL texts side by side. While the dictionaries load, the controls that would start another
// load or release the loaders in use are disabled.

#include "core/CoreTypes.h"
#include "scripting/DictionaryLoader.h"
#include "scripting/Differences.h"

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QToolBar;
class QTreeView;
class TDifferencesModel;
class TfreDictionaryLoadingProgress;

// A fixed drop-down list that refills itself just before it opens.
class TDropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    std::function<void()> OnDropDown;
};

class TfreScriptExporterCompare : public QWidget
{
    Q_OBJECT
public:
    explicit TfreScriptExporterCompare(QWidget *owner);
    ~TfreScriptExporterCompare() override;

    // Both connection lists refilled with ConnID selected, and both schema lists refilled.
    void SetConnection(TConnID ConnID);
    // A load is running.
    bool Loading() const { return FLoading; }
    // Cancels a running load; OnCloseAfterLoad runs (queued) once it has stopped.
    void CloseAfterLoad();
    std::function<void()> OnCloseAfterLoad;

    // Handlers, public for the tests.
    void btnCompareClick();
    void btnSettingsClick();
    void acnShowDiffExecute();
    void acnShowDiffUpdate();
    void FillConnectionList(QComboBox *List);
    void FillSchemaList(QComboBox *Connections, QComboBox *Schemas);

    TdtmDictionaryLoader *Reference() const { return FReference.get(); }
    TdtmDictionaryLoader *Target() const { return FTarget.get(); }
    const TDiffList &DiffList() const { return FDiffList; }

    TDropDownComboBox *cbxRefConnection = nullptr;
    TDropDownComboBox *cbxRefSchema = nullptr;
    TDropDownComboBox *cbxTargetConnection = nullptr;
    TDropDownComboBox *cbxTargetSchema = nullptr;
    QPushButton *btnCompare = nullptr;
    QPushButton *btnCompareSettings = nullptr;
    QGroupBox *pnlTypes = nullptr;
    QToolBar *tbrDifferences = nullptr;
    QAction *acnShowDiff = nullptr;
    QTreeView *vstDifferences = nullptr;
    QWidget *pnlProgress = nullptr;
    TfreDictionaryLoadingProgress *LoadingProgress = nullptr;

private:
    void ClearCompare();
    std::unique_ptr<TdtmDictionaryLoader> CreateDictionaryLoader(QComboBox *Connections,
                                                                 QComboBox *Schemas);
    void LoadDictionary(TdtmDictionaryLoader &Loader, int Number, bool &GoOn);
    void SetLoading(bool Value);
    QCheckBox *KindCheckBox(const TCompareKind &Kind) const;
    TDiffObject *SelectedDiff() const;

    std::unique_ptr<TdtmDictionaryLoader> FReference;
    std::unique_ptr<TdtmDictionaryLoader> FTarget;
    TDiffList FDiffList;
    TDifferencesModel *FModel = nullptr;
    bool FLoading = false;
    bool FCloseRequested = false;
};
