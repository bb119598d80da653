#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The kind of one aligned line pair of a line diff.
enum TChangeKind {
    ckNone,   // the line is in both texts
    ckAdd,    // the line is only in the second text
    ckDelete, // the line is only in the first text
    ckModify, // a line of the first text replaced by one of the second
};

// One aligned line pair. oldIndex1 is the line's index in the first text and oldIndex2 in the
// second; for an added line oldIndex1 is the index in the first text where it would go, for a
// deleted line oldIndex2 likewise in the second text.
struct TCompareRec {
    TChangeKind Kind = ckNone;
    int oldIndex1 = 0;
    int oldIndex2 = 0;
};

// A line diff: Myers' algorithm in linear space (the middle-snake form) over 32-bit line hashes,
// letter case and blanks significant. Lines with equal hashes are compared as texts, so a hash
// collision never pairs two different lines. Lines that occur in only one of the texts are set
// aside before the search, as they can never be paired. Past a cost limit the search settles for
// a good rather than the shortest alignment, so two unrelated large texts still finish quickly.
class TLineDiff
{
public:
    // The hash a line is compared by.
    static quint32 LineHash(QStringView Line);

    // Aligns Source with Target; the records follow both texts from top to bottom, a deletion
    // directly followed by an addition paired up as modifications.
    void Execute(const QStringList &Source, const QStringList &Target);

    const std::vector<TCompareRec> &Compares() const { return FCompares; }
    int Count() const { return int(FCompares.size()); }
    const TCompareRec &Compare(int i) const { return FCompares[size_t(i)]; }

    // The number of edit steps past which a part of the search settles for a good alignment;
    // 0 takes a limit that grows with the square root of the texts' length.
    void SetCostLimit(int Limit) { FCostLimit = Limit; }

private:
    std::vector<TCompareRec> FCompares;
    int FCostLimit = 0;
};
