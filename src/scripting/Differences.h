#pragma once

// The result of a schema comparison: the objects only in the reference schema, only in the
// target schema, or in both and not equal.

#include <QString>

#include <memory>
#include <vector>

class TOracleObject;

enum TDiffType {
    dtCreated, // in the reference schema only
    dtDropped, // in the target schema only
    dtAltered, // in both, not equal
};

// One difference; the objects belong to the two dictionaries, which outlive the list.
class TDiffObject
{
public:
    TDiffObject(TOracleObject *AReference, TOracleObject *ATarget, TDiffType ADiffType);

    TDiffType DiffType() const { return FDiffType; }
    TOracleObject *Reference() const { return FReference; }
    TOracleObject *Target() const { return FTarget; }
    // The text the result tree shows.
    QString Description() const;

private:
    TDiffType FDiffType;
    TOracleObject *FTarget;
    TOracleObject *FReference;
};

class TDiffList
{
public:
    TDiffList();
    ~TDiffList();
    TDiffList(const TDiffList &) = delete;
    TDiffList &operator=(const TDiffList &) = delete;

    void Clear();
    TDiffObject *AddDiffObject(TOracleObject *AReference, TOracleObject *ATarget,
                               TDiffType ADiffType);
    TDiffObject *Items(int i) const { return FList.at(static_cast<size_t>(i)).get(); }
    int Count() const { return static_cast<int>(FList.size()); }

private:
    std::vector<std::unique_ptr<TDiffObject>> FList;
};
