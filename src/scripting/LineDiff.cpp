#include "scripting/LineDiff.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace
{

// The lines of both texts as numbers: equal lines, and only they, get equal numbers.
struct TLineIds {
    std::vector<int> A;
    std::vector<int> B;
    int Count = 0;
};

TLineIds NumberLines(const QStringList &Source, const QStringList &Target)
{
    TLineIds ids;
    QHash<quint32, int> heads; // the newest number of each hash; older ones chain through Next
    heads.reserve(Source.size() + Target.size());
    std::vector<const QString *> texts;
    std::vector<int> next;
    const auto numberOf = [&](const QString &Line) {
        const quint32 hash = TLineDiff::LineHash(Line);
        const auto found = heads.constFind(hash);
        const int head = found == heads.constEnd() ? -1 : found.value();
        for (int id = head; id >= 0; id = next[size_t(id)]) {
            if (*texts[size_t(id)] == Line) {
                return id;
            }
        }
        const int id = int(texts.size());
        texts.push_back(&Line);
        next.push_back(head);
        heads.insert(hash, id);
        return id;
    };
    ids.A.reserve(size_t(Source.size()));
    for (const QString &line : Source) {
        ids.A.push_back(numberOf(line));
    }
    ids.B.reserve(size_t(Target.size()));
    for (const QString &line : Target) {
        ids.B.push_back(numberOf(line));
    }
    ids.Count = int(texts.size());
    return ids;
}

// The shortest (or, past the cost limit, a short) edit script between A and B, as a flag per
// line: deleted from A, inserted into B. The search splits each part at the middle of its edit
// path, so it needs memory in proportion to the texts only.
class TMiddleSnakeDiff
{
    const std::vector<int> &FA;
    const std::vector<int> &FB;
    const int FN;
    const int FM;

public:
    TMiddleSnakeDiff(const std::vector<int> &A, const std::vector<int> &B, int CostLimit)
        : FA(A), FB(B), FN(int(A.size())), FM(int(B.size())), Deleted(A.size(), 0),
          Inserted(B.size(), 0), FForward(size_t(FN + FM + 3)), FBackward(size_t(FN + FM + 3))
    {
        FCostLimit = CostLimit;
        if (FCostLimit <= 0) {
            // About the square root of the length, so a hopeless part costs about linear time.
            FCostLimit = 1;
            for (long long diagonals = FN + FM + 3; diagonals != 0; diagonals >>= 2) {
                FCostLimit <<= 1;
            }
            FCostLimit = std::max(FCostLimit, 256);
        }
    }

    void Run()
    {
        struct TPart {
            int XOff, XLim, YOff, YLim;
            bool Minimal;
        };
        std::vector<TPart> parts{{0, FN, 0, FM, false}};
        while (!parts.empty()) {
            TPart p = parts.back();
            parts.pop_back();
            while (p.XOff < p.XLim && p.YOff < p.YLim && FA[size_t(p.XOff)] == FB[size_t(p.YOff)]) {
                ++p.XOff;
                ++p.YOff;
            }
            while (p.XOff < p.XLim && p.YOff < p.YLim &&
                   FA[size_t(p.XLim - 1)] == FB[size_t(p.YLim - 1)]) {
                --p.XLim;
                --p.YLim;
            }
            if (p.XOff == p.XLim) {
                std::fill(Inserted.begin() + p.YOff, Inserted.begin() + p.YLim, 1);
            } else if (p.YOff == p.YLim) {
                std::fill(Deleted.begin() + p.XOff, Deleted.begin() + p.XLim, 1);
            } else {
                const TSplit s = Split(p.XOff, p.XLim, p.YOff, p.YLim, p.Minimal);
                parts.push_back({s.X, p.XLim, s.Y, p.YLim, s.HiMinimal});
                parts.push_back({p.XOff, s.X, p.YOff, s.Y, s.LoMinimal});
            }
        }
    }

    std::vector<char> Deleted;
    std::vector<char> Inserted;

private:
    struct TSplit {
        int X = 0;
        int Y = 0;
        bool LoMinimal = true; // the part before the split costs less than the limit
        bool HiMinimal = true;
    };

    int &F(int Diagonal) { return FForward[size_t(Diagonal + FM + 1)]; }
    int &Bk(int Diagonal) { return FBackward[size_t(Diagonal + FM + 1)]; }

    // The middle of a shortest edit path through the part, found by searching from both ends at
    // once along the diagonals k = x - y; or, once the cost passes the limit and the part may be
    // searched roughly, the furthest point either search reached.
    TSplit Split(int XOff, int XLim, int YOff, int YLim, bool Minimal)
    {
        const int dmin = XOff - YLim;
        const int dmax = XLim - YOff;
        const int fmid = XOff - YOff;
        const int bmid = XLim - YLim;
        int fmin = fmid, fmax = fmid;
        int bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        F(fmid) = XOff;
        Bk(bmid) = XLim;
        for (int c = 1;; ++c) {
            // One step further from the start.
            if (fmin > dmin) {
                F(--fmin - 1) = -1;
            } else {
                ++fmin;
            }
            if (fmax < dmax) {
                F(++fmax + 1) = -1;
            } else {
                --fmax;
            }
            for (int d = fmax; d >= fmin; d -= 2) {
                const int lo = F(d - 1);
                const int hi = F(d + 1);
                int x = lo >= hi ? lo + 1 : hi;
                int y = x - d;
                while (x < XLim && y < YLim && FA[size_t(x)] == FB[size_t(y)]) {
                    ++x;
                    ++y;
                }
                F(d) = x;
                if (odd && bmin <= d && d <= bmax && Bk(d) <= x) {
                    return {x, y, true, true};
                }
            }
            // One step further from the end.
            if (bmin > dmin) {
                Bk(--bmin - 1) = INT_MAX;
            } else {
                ++bmin;
            }
            if (bmax < dmax) {
                Bk(++bmax + 1) = INT_MAX;
            } else {
                --bmax;
            }
            for (int d = bmax; d >= bmin; d -= 2) {
                const int lo = Bk(d - 1);
                const int hi = Bk(d + 1);
                int x = lo < hi ? lo : hi - 1;
                int y = x - d;
                while (x > XOff && y > YOff && FA[size_t(x - 1)] == FB[size_t(y - 1)]) {
                    --x;
                    --y;
                }
                Bk(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= F(d)) {
                    return {x, y, true, true};
                }
            }
            if (Minimal || c < FCostLimit) {
                continue;
            }
            // Too costly: split where one of the searches got furthest.
            int fxybest = -1;
            int fxbest = XOff;
            for (int d = fmax; d >= fmin; d -= 2) {
                int x = std::min(F(d), XLim);
                int y = x - d;
                if (y > YLim) {
                    x = YLim + d;
                    y = YLim;
                }
                if (x + y > fxybest) {
                    fxybest = x + y;
                    fxbest = x;
                }
            }
            int bxybest = INT_MAX;
            int bxbest = XLim;
            for (int d = bmax; d >= bmin; d -= 2) {
                int x = std::max(XOff, Bk(d));
                int y = x - d;
                if (y < YOff) {
                    x = YOff + d;
                    y = YOff;
                }
                if (x + y < bxybest) {
                    bxybest = x + y;
                    bxbest = x;
                }
            }
            if ((XLim + YLim) - bxybest < fxybest - (XOff + YOff)) {
                return {fxbest, fxybest - fxbest, true, false};
            }
            return {bxbest, bxybest - bxbest, false, true};
        }
    }

    std::vector<int> FForward;
    std::vector<int> FBackward;
    int FCostLimit = 0;
};

} // namespace

quint32 TLineDiff::LineHash(QStringView Line)
{
    // FNV-1a over the UTF-16 units: every letter's case and every blank changes it.
    quint32 hash = 2166136261u;
    for (const QChar ch : Line) {
        hash = (hash ^ ch.unicode()) * 16777619u;
    }
    return hash;
}

void TLineDiff::Execute(const QStringList &Source, const QStringList &Target)
{
    FCompares.clear();
    const TLineIds ids = NumberLines(Source, Target);
    const int n = int(ids.A.size());
    const int m = int(ids.B.size());

    // A line that the other text lacks is changed whatever the alignment: only the others take
    // part in the search.
    std::vector<int> inA(size_t(ids.Count), 0);
    std::vector<int> inB(size_t(ids.Count), 0);
    for (int id : ids.A) {
        ++inA[size_t(id)];
    }
    for (int id : ids.B) {
        ++inB[size_t(id)];
    }
    std::vector<char> deleted(size_t(n), 1);
    std::vector<char> inserted(size_t(m), 1);
    std::vector<int> keptA, keptB, whereA, whereB;
    for (int i = 0; i < n; ++i) {
        if (inB[size_t(ids.A[size_t(i)])] > 0) {
            keptA.push_back(ids.A[size_t(i)]);
            whereA.push_back(i);
        }
    }
    for (int j = 0; j < m; ++j) {
        if (inA[size_t(ids.B[size_t(j)])] > 0) {
            keptB.push_back(ids.B[size_t(j)]);
            whereB.push_back(j);
        }
    }
    {
        TMiddleSnakeDiff diff(keptA, keptB, FCostLimit);
        diff.Run();
        for (size_t k = 0; k < keptA.size(); ++k) {
            deleted[size_t(whereA[k])] = diff.Deleted[k];
        }
        for (size_t k = 0; k < keptB.size(); ++k) {
            inserted[size_t(whereB[k])] = diff.Inserted[k];
        }
    }

    // The kept lines of both texts now pair up in order; the changed runs between them become
    // modifications as far as both sides have lines, then deletions or additions.
    FCompares.reserve(size_t(std::max(n, m)));
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !deleted[size_t(i)] && !inserted[size_t(j)]) {
            FCompares.push_back({ckNone, i++, j++});
            continue;
        }
        int di = i;
        while (di < n && (deleted[size_t(di)] || j >= m)) {
            ++di;
        }
        int dj = j;
        while (dj < m && (inserted[size_t(dj)] || i >= n)) {
            ++dj;
        }
        const int pairs = std::min(di - i, dj - j);
        for (int k = 0; k < pairs; ++k) {
            // A rough alignment may set equal lines against each other here.
            const bool same = ids.A[size_t(i + k)] == ids.B[size_t(j + k)];
            FCompares.push_back({same ? ckNone : ckModify, i + k, j + k});
        }
        for (int k = i + pairs; k < di; ++k) {
            FCompares.push_back({ckDelete, k, dj});
        }
        for (int k = j + pairs; k < dj; ++k) {
            FCompares.push_back({ckAdd, di, k});
        }
        i = di;
        j = dj;
    }
}
