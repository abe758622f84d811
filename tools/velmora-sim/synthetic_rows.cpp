// The synthetic lists: one Entry rewritten in place per row and written
// straight into a buffer reserved for the whole list, so that ten million
// rows take seconds, not minutes.
#include "synthetic_rows.h"

#include <algorithm>

#include "database.h"
#include "search.h"

namespace sim {

namespace {

constexpr std::size_t kHeaderV2 = 20, kItemV2 = 8;
constexpr std::size_t kHeaderV1 = 28, kItemV1 = 12;
constexpr unsigned kMinDigits = 7;
constexpr std::uint64_t kSecond = 10000000;

std::uint32_t first_row(const SyntheticQuery& q) { return std::min(q.offset, q.rows); }

std::uint32_t row_count(const SyntheticQuery& q) {
  return std::min(q.rows - first_row(q), q.max_results);
}

// The row's name, with its digits written into the text kept from the last row.
void set_row(Entry& e, std::uint32_t i) {
  wchar_t digits[16];
  unsigned n = 0;
  for (std::uint32_t v = i; v != 0 || n < kMinDigits; v /= 10) {
    digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
  }
  e.name.assign(1, L'r');
  for (unsigned k = n; k > 0; --k) e.name.push_back(digits[k - 1]);
  e.name += L".txt";
  e.full.assign(e.path);
  e.full.push_back(L'\\');
  e.full += e.name;
  e.size = i;
  e.created = e.modified = e.accessed = e.recently_changed = kSyntheticEpoch + i * kSecond;
}

Entry first_entry() {
  Entry e;
  e.path = L"C:\\q";
  e.extension = L"txt";
  e.attributes = 0x20;
  e.date_run = NO_VALUE;
  return e;
}

void put_header_v2(Bytes& out, const SyntheticQuery& q, std::uint32_t count) {
  put_u32(out, q.rows);
  put_u32(out, count);
  put_u32(out, q.offset);
  put_u32(out, q.request_flags);
  put_u32(out, q.sort);
}

void put_header_v1(Bytes& out, const SyntheticQuery& q, std::uint32_t count) {
  const std::uint32_t header[] = {0, count, q.rows, 0, 0, count, 0};
  for (std::uint32_t value : header) put_u32(out, value);
}

}  // namespace

Bytes build_rows_v2(const SyntheticQuery& q) {
  const std::uint32_t count = row_count(q), first = first_row(q);
  ListInput in{nullptr, q.query, q.request_flags, q.offset, q.sort};
  Entry e = first_entry();
  Hit hit{&e, 0};
  // Every row's block is as long as the first one's, bar a longer number.
  Bytes sample;
  set_row(e, first);
  put_values(sample, hit, in, e.name);
  Bytes out;
  out.reserve(kHeaderV2 + (kItemV2 + sample.size() + 8) * std::size_t{count});
  put_header_v2(out, q, count);
  out.resize(kHeaderV2 + kItemV2 * std::size_t{count});
  for (std::uint32_t k = 0; k < count; ++k) {
    set_row(e, first + k);
    set_u32(out, kHeaderV2 + kItemV2 * k, 0);
    set_u32(out, kHeaderV2 + kItemV2 * k + 4, static_cast<std::uint32_t>(out.size()));
    put_values(out, hit, in, e.name);
  }
  return out;
}

Bytes build_rows_v1(const SyntheticQuery& q) {
  const std::uint32_t count = row_count(q), first = first_row(q);
  Entry e = first_entry();
  set_row(e, first);
  Bytes out;
  out.reserve(kHeaderV1 + (kItemV1 + 2 * (e.path.size() + e.name.size() + 4)) * count);
  put_header_v1(out, q, count);
  out.resize(kHeaderV1 + kItemV1 * std::size_t{count});
  for (std::uint32_t k = 0; k < count; ++k) {
    set_row(e, first + k);
    const std::size_t item = kHeaderV1 + kItemV1 * k;
    set_u32(out, item, 0);
    set_u32(out, item + 8, static_cast<std::uint32_t>(out.size()));
    put_units(out, e.path);
    set_u32(out, item + 4, static_cast<std::uint32_t>(out.size()));
    put_units(out, e.name);
  }
  return out;
}

}  // namespace sim
