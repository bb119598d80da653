#pragma once

// The program's services a module window needs in a screenshot program: images, the Oracle
// manager (its wait window kept away from the shots), the query factory's connection details and
// the bind parameters. Made first in main(), freed last.

#include "core/ImageManager.h"
#include "editors/ParameterManager.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <memory>

class TScreenshotServices
{
public:
    TScreenshotServices() : Manager(std::make_unique<TOracleManager>())
    {
        ImageManager = new TImageManager();
        Manager->SetWaitWindowDelay(600000);
        OracleManager = Manager.get();
        SetQueryFactoryConnectionInfo(Manager.get());
        ParameterManager = &Params;
    }
    ~TScreenshotServices()
    {
        ParameterManager = nullptr;
        OracleManager = nullptr;
        SetQueryFactoryConnectionInfo(nullptr);
        Manager.reset();
        delete ImageManager;
        ImageManager = nullptr;
    }
    TScreenshotServices(const TScreenshotServices &) = delete;
    TScreenshotServices &operator=(const TScreenshotServices &) = delete;

    TOracleManager *operator->() const { return Manager.get(); }

private:
    std::unique_ptr<TOracleManager> Manager;
    TParameterManager Params;
};
