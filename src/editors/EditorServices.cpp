#include "editors/EditorServices.h"

#include "browser/DescribeWindow.h"
#include "language/CodeCompletion.h"

namespace
{

template <class T> std::unique_ptr<T> &EditorServiceHolder()
{
    static std::unique_ptr<T> instance;
    return instance;
}

template <class T> T *EditorService()
{
    std::unique_ptr<T> &holder = EditorServiceHolder<T>();
    if (!holder) {
        holder = TSeam<T>::Create();
    }
    return holder.get();
}

} // namespace

TEditorDescribeSeam *EditorDescriber()
{
    std::unique_ptr<TEditorDescribeSeam> &holder = EditorServiceHolder<TEditorDescribeSeam>();
    if (!holder) {
        holder = TSeam<TEditorDescribeSeam>::HasFactory()
                     ? TSeam<TEditorDescribeSeam>::Create()
                     : std::make_unique<TEditorDescriber>();
    }
    return holder.get();
}

TOraObjectType TEditorDescriber::ResolveObjectType(TConnID ConnID, QString &Name, QString &Prefix,
                                                   QString &Schema)
{
    return ::ResolveObjectType(ConnID, Name, Prefix, Schema);
}

void TEditorDescriber::Describe(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                                const QString &ObjectName, const QString &Member,
                                TOraObjectType ObjectType)
{
    TfrmDescribeDialog *dialog = RequireDescribeDialog(Owner);
    dialog->Describe(ConnID, SchemaName, ObjectName, Member, ObjectType);
    ShowDescribeDialog();
}

TColumnPickerSeam *ColumnPicker()
{
    return EditorService<TColumnPickerSeam>();
}

TKeywordHelpSeam *KeywordHelp()
{
    return EditorService<TKeywordHelpSeam>();
}

void FreeEditorServices()
{
    EditorServiceHolder<TEditorDescribeSeam>().reset();
    EditorServiceHolder<TColumnPickerSeam>().reset();
    EditorServiceHolder<TKeywordHelpSeam>().reset();
}
