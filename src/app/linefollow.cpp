#include "app/linefollow.h"

#include <algorithm>

namespace talvex {

namespace {

// Beyond this many lines inserted and removed the changed middle is not
// searched: the search's memory grows with its square.
constexpr int kMaxEdits = 1000;

struct Span {
    int beforeBegin, beforeEnd, afterBegin, afterEnd;
};

// The lines of before[b0, b1) that after[a0, a1) keeps, paired, by the greedy
// shortest edit search over the diagonals; false when more than kMaxEdits
// edits separate them.
bool PairMiddle(const QStringList& before, const QStringList& after, const Span& span, std::vector<int>& pairs)
{
    const int n = span.beforeEnd - span.beforeBegin;
    const int m = span.afterEnd - span.afterBegin;
    const int limit = std::min(n + m, kMaxEdits);
    const int offset = limit + 1;
    std::vector<int> reach(static_cast<size_t>(2 * offset + 1), 0);
    // After d edits, the furthest line of before reached on each diagonal k
    // in -d-1..d+1, kept for the walk back.
    std::vector<std::vector<int>> reached;
    auto down = [](int d, int k, auto&& at) { return k == -d || (k != d && at(k - 1) < at(k + 1)); };
    int found = -1;
    for (int d = 0; d <= limit && found < 0; ++d) {
        auto now = [&](int k) { return reach[static_cast<size_t>(k + offset)]; };
        for (int k = -d; k <= d; k += 2) {
            int x = down(d, k, now) ? now(k + 1) : now(k - 1) + 1;
            int y = x - k;
            while (x < n && y < m && before[span.beforeBegin + x] == after[span.afterBegin + y]) {
                ++x;
                ++y;
            }
            reach[static_cast<size_t>(k + offset)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        reached.emplace_back(reach.begin() + (offset - d - 1), reach.begin() + (offset + d + 2));
    }
    if (found < 0)
        return false;
    // Walking back from the end: each diagonal run is a stretch of kept lines.
    int x = n;
    int y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& previous = reached[static_cast<size_t>(d - 1)];
        auto then = [&](int k) { return previous[static_cast<size_t>(k + d)]; };
        const int k = x - y;
        const bool inserted = down(d, k, then);
        const int previousK = inserted ? k + 1 : k - 1;
        const int previousX = then(previousK);
        const int startX = inserted ? previousX : previousX + 1;
        while (x > startX) {
            --x;
            --y;
            pairs[static_cast<size_t>(span.beforeBegin + x)] = span.afterBegin + y;
        }
        x = previousX;
        y = previousX - previousK;
    }
    while (x > 0) {
        --x;
        --y;
        pairs[static_cast<size_t>(span.beforeBegin + x)] = span.afterBegin + y;
    }
    return true;
}

// A stretch of removed lines facing a stretch of inserted ones, between two
// kept lines, was rewritten: its lines pair in order as far as both go.
void PairRewritten(int beforeCount, int afterCount, std::vector<int>& pairs)
{
    int previousBefore = -1;
    int previousAfter = -1;
    for (int i = 0; i <= beforeCount; ++i) {
        if (i < beforeCount && pairs[static_cast<size_t>(i)] < 0)
            continue;
        const int nextAfter = i < beforeCount ? pairs[static_cast<size_t>(i)] : afterCount;
        for (int j = previousBefore + 1, to = previousAfter + 1; j < i && to < nextAfter; ++j, ++to)
            pairs[static_cast<size_t>(j)] = to;
        previousBefore = i;
        previousAfter = nextAfter;
    }
}

} // namespace

std::vector<int> FollowLines(const QStringList& before, const QStringList& after)
{
    const int n = static_cast<int>(before.size());
    const int m = static_cast<int>(after.size());
    std::vector<int> pairs(static_cast<size_t>(n), -1);
    int head = 0;
    while (head < n && head < m && before[head] == after[head]) {
        pairs[static_cast<size_t>(head)] = head;
        ++head;
    }
    int tail = 0;
    while (tail < n - head && tail < m - head && before[n - 1 - tail] == after[m - 1 - tail]) {
        pairs[static_cast<size_t>(n - 1 - tail)] = m - 1 - tail;
        ++tail;
    }
    PairMiddle(before, after, Span{head, n - tail, head, m - tail}, pairs);
    PairRewritten(n, m, pairs);
    return pairs;
}

} // namespace talvex
