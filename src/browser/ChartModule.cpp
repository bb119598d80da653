#include "browser/ChartModule.h"

#include "core/LibraryModules.h"

namespace
{

const QString kChartsModule = QStringLiteral("libbrenvo_charts.so");

template <typename TChart>
std::unique_ptr<TChart> CreateChart(const char *Symbol, QWidget *Parent, QString *Error)
{
    using TCreate = TChart *(*)(QWidget *);
    QString error;
    const auto create = reinterpret_cast<TCreate>(ResolveModuleSymbol(kChartsModule, Symbol, &error));
    if (create == nullptr) {
        if (Error != nullptr) {
            *Error = QStringLiteral("The charts cannot be loaded: %1").arg(error);
        }
        return nullptr;
    }
    return std::unique_ptr<TChart>(create(Parent));
}

} // namespace

std::unique_ptr<TAreaChart> CreateAreaChart(QWidget *Parent, QString *Error)
{
    return CreateChart<TAreaChart>("BrenvoChartsCreateAreaChart", Parent, Error);
}

std::unique_ptr<TAdviceChart> CreateAdviceChart(QWidget *Parent, QString *Error)
{
    return CreateChart<TAdviceChart>("BrenvoChartsCreateAdviceChart", Parent, Error);
}
