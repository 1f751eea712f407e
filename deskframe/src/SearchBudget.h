#pragma once
// How many rows each group of search results gets in the main window's result panel: four rows
// per group, the rows small groups leave unused going to the groups with more than four results.
#include <algorithm>
#include <vector>

namespace deskframe {

// Budgets of the first min(counts, maxGroups) groups (the others get none); `counts` are the
// groups' result counts in list order.
inline std::vector<int> RowBudgets(const std::vector<int>& counts, int maxGroups) {
  const int shown = std::min(int(counts.size()), maxGroups);
  std::vector<int> budget(counts.size(), 0);
  int spare = (maxGroups - shown) * 4;
  int large = 0;
  for (int i = 0; i < shown; ++i) {
    if (counts[size_t(i)] < 4) {
      budget[size_t(i)] = counts[size_t(i)];
      spare += 4 - counts[size_t(i)];
    } else {
      budget[size_t(i)] = 4;
      ++large;
    }
  }
  for (int i = 0; i < shown; ++i)
    if (counts[size_t(i)] > 4 && large > 0) budget[size_t(i)] += spare / large;
  return budget;
}

}  // namespace deskframe
