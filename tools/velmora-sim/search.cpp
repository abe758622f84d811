/*
 * Collects the entries that match a query, sorts them and returns the requested window with the
 * count of all matches. run_search turns the sort code into a key and a direction, and compare_by
 * orders two hits by that key alone. Hits point into the caller's vector, so it must not be
 * resized or destroyed while the result is in use.
 */
#include "search.h"

#include <algorithm>

#include "text.h"

namespace sim {

namespace {

enum class Key {
  NAME,
  PATH,
  SIZE,
  EXTENSION,
  CREATED,
  MODIFIED,
  ATTRIBUTES,
  FILE_LIST,
  RUN_COUNT,
  RECENTLY_CHANGED,
  ACCESSED,
  DATE_RUN
};

// Indexed by (code - 1) / 2: the pairs 1/2 ... 25/26.
constexpr Key kKeys[] = {Key::NAME,
                         Key::PATH,
                         Key::SIZE,
                         Key::EXTENSION,
                         Key::NAME,
                         Key::CREATED,
                         Key::MODIFIED,
                         Key::ATTRIBUTES,
                         Key::FILE_LIST,
                         Key::RUN_COUNT,
                         Key::RECENTLY_CHANGED,
                         Key::ACCESSED,
                         Key::DATE_RUN};

// Compares instead of subtracting, since a difference of unsigned or wide values could wrap or not
// fit an int.
template <typename T>
int compare_numbers(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int compare_by(Key key, const Hit& a, const Hit& b) {
  const Entry& x = *a.entry;
  const Entry& y = *b.entry;
  switch (key) {
    case Key::NAME:
      return compare_folded(x.name, y.name);
    case Key::PATH:
      return compare_folded(x.full, y.full);
    case Key::SIZE:
      return compare_numbers(x.size, y.size);
    case Key::EXTENSION:
      return compare_folded(x.extension, y.extension);
    case Key::CREATED:
      return compare_numbers(x.created, y.created);
    case Key::MODIFIED:
      return compare_numbers(x.modified, y.modified);
    case Key::ATTRIBUTES:
      return compare_numbers(x.attributes, y.attributes);
    case Key::FILE_LIST:
      return 0;  // no entry comes from a file list
    case Key::RUN_COUNT:
      // Taken from the hit, not the entry, because a stored count may replace the entry's own.
      return compare_numbers(a.run_count, b.run_count);
    case Key::RECENTLY_CHANGED:
      return compare_numbers(x.recently_changed, y.recently_changed);
    case Key::ACCESSED:
      return compare_numbers(x.accessed, y.accessed);
    case Key::DATE_RUN:
      return compare_numbers(x.date_run, y.date_run);
  }
  return 0;
}

}  // namespace

SearchResult run_search(const std::vector<Entry>& entries, const RunCounts& counts,
                        const Query& query, std::uint32_t sort, std::uint32_t offset,
                        std::uint32_t max_results) {
  SearchResult result;
  std::vector<Hit> all;
  for (const Entry& entry : entries) {
    // The run count is looked up once per match here, so sorting by it needs no map lookups.
    if (matches(query, entry)) all.push_back({&entry, counts.of(entry)});
  }
  bool valid = sort >= 1 && sort <= 26;
  // Codes 5 and 6 both give index 2, the size key, and the even one sorts descending. The range
  // check must come first, as other codes would index outside the table.
  Key key = valid ? kKeys[(sort - 1) / 2] : Key::NAME;
  bool descending = valid && sort % 2 == 0;
  std::stable_sort(all.begin(), all.end(), [&](const Hit& a, const Hit& b) {
    int order = compare_by(key, a, b);
    if (descending) order = -order;
    // Ties are broken after the reversal, so they ascend by full name in both directions. The
    // exact comparison then separates names that differ only in case, which keeps windows of
    // repeated searches consistent.
    if (order == 0) order = compare_folded(a.entry->full, b.entry->full);
    if (order == 0) order = a.entry->full.compare(b.entry->full);
    return order < 0;
  });
  result.total = static_cast<std::uint32_t>(all.size());
  // An offset past the end gives an empty window instead of an invalid iterator. With 10 matches,
  // offset 8 and maximum 5, first is 8 and count is 2.
  std::size_t first = std::min<std::size_t>(offset, all.size());
  std::size_t count = std::min<std::size_t>(max_results, all.size() - first);
  result.hits.assign(all.begin() + static_cast<std::ptrdiff_t>(first),
                     all.begin() + static_cast<std::ptrdiff_t>(first + count));
  return result;
}

}  // namespace sim
