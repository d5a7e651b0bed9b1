#pragma once
// `timSort`: a stable merge sort of natural runs that takes its merge scratch from the caller,
// so that sorting every frame allocates nothing once the scratch has grown. Already sorted input
// (a draw list whose order did not change) is one run and costs one pass.
//
// The comparison returns a negative, zero or positive int: first argument before, equal to or
// after the second. Runs shorter than the minimum run length are extended by binary insertion;
// there is no galloping.

#include <cstddef>
#include <span>

#include "mivra/core/fatal.h"
#include "mivra/core/vec.h"

namespace mivra {

namespace timsort_detail {

constexpr size_t kInsertionOnlyBelow = 64;
constexpr int kMaxRuns = 64;

struct Run {
    size_t start;
    size_t length;
};

// Inserts each element of [start, hi) that is out of order after its predecessor at the place
// found by binary search after every element of [lo, i) that does not compare greater.
template <typename T, typename Cmp>
void binaryInsertionSort(T* a, size_t lo, size_t start, size_t hi, Cmp& cmp) {
    for (size_t i = start; i < hi; ++i) {
        if (cmp(a[i], a[i - 1]) >= 0) continue;
        T x = a[i];
        size_t left = lo;
        size_t right = i;
        while (left < right) {
            size_t mid = left + (right - left) / 2;
            if (cmp(x, a[mid]) < 0)
                right = mid;
            else
                left = mid + 1;
        }
        for (size_t j = i; j > left; --j) a[j] = a[j - 1];
        a[left] = x;
    }
}

// Length of the natural run at lo (a strictly decreasing run is reversed in place).
template <typename T, typename Cmp>
size_t naturalRun(T* a, size_t lo, size_t hi, Cmp& cmp) {
    size_t i = lo + 1;
    if (i == hi) return 1;
    if (cmp(a[i], a[lo]) < 0) {
        while (i + 1 < hi && cmp(a[i + 1], a[i]) < 0) ++i;
        for (size_t l = lo, r = i; l < r; ++l, --r) {
            T t = a[l];
            a[l] = a[r];
            a[r] = t;
        }
    } else {
        while (i + 1 < hi && cmp(a[i + 1], a[i]) >= 0) ++i;
    }
    return i + 1 - lo;
}

// Merges the adjacent runs L and R through a scratch copy of the shorter one. Ties take the
// left element, so the merge is stable.
template <typename T, typename Cmp>
void mergeRuns(T* a, Run left, Run right, Vec<T>& scratch, Cmp& cmp) {
    size_t shorter = left.length < right.length ? left.length : right.length;
    if (scratch.length() < shorter) scratch.resize(shorter);
    T* s = scratch.data();
    if (left.length < right.length) {
        for (size_t k = 0; k < left.length; ++k) s[k] = a[left.start + k];
        size_t i = 0;
        size_t j = right.start;
        size_t end = right.start + right.length;
        size_t dest = left.start;
        while (i < left.length && j < end) a[dest++] = cmp(a[j], s[i]) < 0 ? a[j++] : s[i++];
        while (i < left.length) a[dest++] = s[i++];
    } else {
        for (size_t k = 0; k < right.length; ++k) s[k] = a[right.start + k];
        size_t i = left.start + left.length; // one past the next left element
        size_t j = right.length;             // one past the next scratch element
        size_t dest = right.start + right.length;
        while (j > 0 && i > left.start) a[--dest] = cmp(a[i - 1], s[j - 1]) > 0 ? a[--i] : s[--j];
        while (j > 0) a[--dest] = s[--j];
    }
}

inline size_t minimumRunLength(size_t n) {
    int bits = 0;
    for (size_t m = n; m != 0; m >>= 1) ++bits;
    int shift = bits > 6 ? bits - 6 : 0;
    bool lowBitsSet = (n & ((size_t(1) << shift) - 1)) != 0;
    return (n >> shift) + (lowBitsSet ? 1 : 0);
}

} // namespace timsort_detail

template <typename T, typename Cmp>
void timSort(std::span<T> array, Vec<T>& scratch, Cmp cmp) {
    using namespace timsort_detail;
    T* a = array.data();
    size_t n = array.size();
    if (n < 2) return;
    if (n < kInsertionOnlyBelow) {
        binaryInsertionSort(a, 0, 1, n, cmp);
        return;
    }

    size_t minrun = minimumRunLength(n);
    Run runs[kMaxRuns];
    int stack = 0;
    auto merge = [&](int i) { // runs i and i + 1 become one
        mergeRuns(a, runs[i], runs[i + 1], scratch, cmp);
        runs[i].length += runs[i + 1].length;
        for (int k = i + 1; k + 1 < stack; ++k) runs[k] = runs[k + 1];
        --stack;
    };

    for (size_t lo = 0; lo < n;) {
        size_t remaining = n - lo;
        size_t length = naturalRun(a, lo, n, cmp);
        size_t forced = minrun < remaining ? minrun : remaining;
        if (length < forced) {
            binaryInsertionSort(a, lo, lo + length, lo + forced, cmp);
            length = forced;
        }
        fatalUnless(stack < kMaxRuns, "sort run stack overflow");
        runs[stack++] = Run{lo, length};
        lo += length;

        // Keep run lengths decreasing fast enough that merges stay balanced.
        while (stack >= 2) {
            if (stack == 2) {
                size_t A = runs[0].length;
                size_t B = runs[1].length;
                if (A + B == n || B >= A) merge(0);
                break;
            }
            size_t A = runs[stack - 3].length;
            size_t B = runs[stack - 2].length;
            size_t C = runs[stack - 1].length;
            bool wideBelow = stack >= 4 && A + B >= runs[stack - 4].length;
            if (C < B && B + C < A && !wideBelow) break;
            merge(C < B ? stack - 3 : stack - 2);
        }
    }
    while (stack > 1) merge(stack - 2);
}

} // namespace mivra
