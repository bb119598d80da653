#pragma once

// Helpers the navigator's units share.

#include "core/Seams.h"
#include "oracle/ConnectionActions.h"
#include "workspace/Navigator.h"
#include "workspace/ProjectManager.h"
#include "workspace/ProjectModel.h"

#include <algorithm>
#include <memory>

inline std::unique_ptr<TNavigatorNode> MakeNavigatorNode(const QString &Caption,
                                                         TNavigatorNodeType Type)
{
    auto node = std::make_unique<TNavigatorNode>();
    node->Caption = Caption;
    node->NodeType = Type;
    return node;
}

inline void SortNavigatorNodes(TNavigatorNodes &Nodes)
{
    std::stable_sort(Nodes.begin(), Nodes.end(), [](const auto &a, const auto &b) {
        return a->Caption.compare(b->Caption, Qt::CaseInsensitive) < 0;
    });
}

inline TdtmProjectManager *NavigatorProjects()
{
    return dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
}

inline TdtmConnections *NavigatorConnectionActions()
{
    return dynamic_cast<TdtmConnections *>(dtmConnections);
}

inline bool IsNavigatorProjectNode(TNavigatorNodeType Type)
{
    return Type == nntProjectFolder || Type == nntProjectFile || Type == nntProjectConnection;
}

inline bool IsNavigatorAutoAdded(const TProjectItem *Item)
{
    auto *fs = dynamic_cast<const TProjectFileSystemItem *>(Item);
    return fs && fs->AutoAdded;
}
