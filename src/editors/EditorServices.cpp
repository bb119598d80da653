#include "editors/EditorServices.h"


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
    return EditorService<TEditorDescribeSeam>();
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
