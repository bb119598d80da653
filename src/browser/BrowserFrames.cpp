#include "browser/BrowserFrames.h"

#include "browser/BrowserClusters.h"
#include "browser/BrowserDBLinks.h"
#include "browser/BrowserDimensions.h"
#include "browser/BrowserDirectories.h"
#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserLibraries.h"
#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/BrowserMaterializedViews.h"
#include "browser/BrowserMisc.h"
#include "browser/BrowserOutlines.h"
#include "browser/BrowserProcs.h"
#include "browser/BrowserQueues.h"
#include "browser/BrowserRecycleBin.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserTriggers.h"
#include "browser/BrowserUsers.h"
#include "browser/BrowserViews.h"
#include "browser/SchedulerBrowser.h"

void RegisterBrowserFrames()
{
    RegisterTableBrowserFrame();
    RegisterMiscBrowserFrames();
    RegisterJobsBrowserFrame();
    RegisterSchedulerBrowserFrames();
    RegisterQueuesBrowserFrame();
    RegisterTableSpacesBrowserFrame();
    RegisterRecycleBinBrowserFrame();
    RegisterUsersBrowserFrame();
    RegisterRolesBrowserFrame();
    RegisterProfilesBrowserFrame();
    RegisterRollbackSegmentsBrowserFrame();
    RegisterDBLinksBrowserFrame();
    RegisterDirectoriesBrowserFrame();
    RegisterViewBrowserFrame();
    RegisterProcBrowserFrame();
    RegisterTriggerIndexConstraintFrames();
    RegisterMaterializedViewBrowserFrame();
    RegisterMaterializedViewLogBrowserFrame();
    RegisterClusterBrowserFrame();
    RegisterJavaBrowserFrame();
    RegisterLibraryBrowserFrame();
    RegisterIndexTypeBrowserFrame();
    RegisterDimensionBrowserFrame();
    RegisterOutlineBrowserFrame();
}
