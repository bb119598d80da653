#include "engine/sql/Ast.h"

namespace engine {

QString NodeKindName(TNodeKind kind)
{
    return QString::number(int(kind));
}

QString DumpType(const TTypeSpec &type)
{
    return type.Name;
}

QString DumpNode(const TNode *node)
{
    return node ? NodeKindName(node->Kind) : QStringLiteral("nil");
}

}  // namespace engine
