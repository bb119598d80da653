#pragma once

#include "core/CoreTypes.h"
#include "core/Seams.h"
#include "oracle/OraUtils.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TfreStandardFileEdit;

// Services of the editor frames whose windows come with later parts of the program. Each is an
// interface with a null implementation; the owner installs its own with TSeam<...>::SetFactory
// (the table of seams is in src/core/README.md).

// The kind of object a name written in an editor stands for, and the describe window. The null
// form resolves and shows nothing; the describe window installs TEditorDescriber
// (src/browser/DescribeWindow.h, RegisterDescribeWindow()).
class TEditorDescribeSeam
{
public:
    virtual ~TEditorDescribeSeam() = default;
    // May rewrite the three names (a synonym gives its target); ootUnknown when not found.
    virtual TOraObjectType ResolveObjectType(TConnID ConnID, QString &Name, QString &Prefix,
                                             QString &Schema)
    {
        (void)ConnID;
        (void)Name;
        (void)Prefix;
        (void)Schema;
        return ootUnknown;
    }
    // Shows the object (positioned on Member when it is not empty) in the describe window.
    virtual void Describe(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                          const QString &ObjectName, const QString &Member,
                          TOraObjectType ObjectType)
    {
        (void)Owner;
        (void)ConnID;
        (void)SchemaName;
        (void)ObjectName;
        (void)Member;
        (void)ObjectType;
    }
    static std::unique_ptr<TEditorDescribeSeam> CreateNull()
    {
        return std::make_unique<TEditorDescribeSeam>();
    }
};

// The single tables-and-columns picker window (TfrmColumnDialog, installed with
// RegisterColumnPicker(); without it nothing shows).
class TColumnPickerSeam
{
public:
    virtual ~TColumnPickerSeam() = default;
    // Shows the picker for the editor (creating it on the table named Word when there is none).
    virtual void ShowColumnDialog(TfreStandardFileEdit *Editor, TConnID ConnID,
                                  const QString &Word)
    {
        (void)Editor;
        (void)ConnID;
        (void)Word;
    }
    // Shows the picker for the editor on the table's source (DESC of the SQL editor).
    virtual void DescribeTable(TfreStandardFileEdit *Editor, TConnID ConnID, const QString &Table)
    {
        (void)Editor;
        (void)ConnID;
        (void)Table;
    }
    static std::unique_ptr<TColumnPickerSeam> CreateNull()
    {
        return std::make_unique<TColumnPickerSeam>();
    }
};

// The Oracle documentation window: help on a keyword, or its home page for an empty word.
class TKeywordHelpSeam
{
public:
    virtual ~TKeywordHelpSeam() = default;
    virtual void ShowKeywordHelp(QWidget *Owner, const QString &Keyword)
    {
        (void)Owner;
        (void)Keyword;
    }
    static std::unique_ptr<TKeywordHelpSeam> CreateNull()
    {
        return std::make_unique<TKeywordHelpSeam>();
    }
};

// The instances, made from the installed factories on first use; Free... drops one so the next
// use makes it anew (tests install their own).
TEditorDescribeSeam *EditorDescriber();
TColumnPickerSeam *ColumnPicker();
TKeywordHelpSeam *KeywordHelp();
void FreeEditorServices();
