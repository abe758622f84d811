// The result lists: the two layouts, each value written as its request
// bit's row says.
#include "result_lists.h"

namespace sim {

namespace {

// Five and two 32-bit fields in version 2, seven and three in version 1. The builders compute
// offsets from these sizes, so they must agree with the fields written.
constexpr std::size_t kHeaderV2 = 20, kItemV2 = 8;
constexpr std::size_t kHeaderV1 = 28, kItemV1 = 12;

// Low half first, which with put_u32's byte order makes all eight bytes little-endian.
void put_u64(Bytes& out, std::uint64_t value) {
  put_u32(out, static_cast<std::uint32_t>(value));
  put_u32(out, static_cast<std::uint32_t>(value >> 32));
}

// The count is in UTF-16 units and leaves out the zero unit that put_units adds: "ab" gives a
// count of 2 and ten bytes in all.
void put_text(Bytes& out, std::wstring_view text) {
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  put_units(out, text);
}

// A number as wide as its row says.
void put_number(Bytes& out, const RequestBit& row, std::uint64_t value) {
  if (row.kind == ValueKind::U32) return put_u32(out, static_cast<std::uint32_t>(value));
  put_u64(out, value);
}

// name comes separately from the entry because the first item's may be replaced. The replacement
// reaches only the plain and the highlighted name; the full text still holds the entry's own.
void put_value(Bytes& out, const RequestBit& row, const Hit& hit, const ListInput& in,
               const std::wstring& name) {
  const Entry& e = *hit.entry;
  const bool in_path = (in.query->search_flags & MATCH_PATH) != 0;
  switch (row.rule) {
    case ValueRule::NAME:
      return put_text(out, name);
    case ValueRule::PATH:
      return put_text(out, e.path);
    case ValueRule::FULL:
      return put_text(out, e.full);
    case ValueRule::EXTENSION:
      return put_text(out, e.extension);
    case ValueRule::SIZE:
      return put_number(out, row, e.size);
    case ValueRule::CREATED:
      return put_number(out, row, e.created);
    case ValueRule::MODIFIED:
      return put_number(out, row, e.modified);
    case ValueRule::ACCESSED:
      return put_number(out, row, e.accessed);
    case ValueRule::ATTRIBUTES:
      return put_number(out, row, e.attributes);
    case ValueRule::FILE_LIST_FILENAME:
      return put_text(out, L"");
    case ValueRule::RUN_COUNT:
      return put_number(out, row, hit.run_count);
    case ValueRule::DATE_RUN:
      return put_number(out, row, e.date_run);
    case ValueRule::RECENTLY_CHANGED:
      return put_number(out, row, e.recently_changed);
    case ValueRule::HIGHLIGHTED_NAME:
      return put_text(out, highlight(*in.query, name));
    case ValueRule::HIGHLIGHTED_PATH:
      // Starting at the end of the path leaves no part of it to be marked.
      return put_text(out, highlight(*in.query, e.path, in_path ? 0 : e.path.size()));
    case ValueRule::HIGHLIGHTED_FULL:
      // Without MATCH_PATH the search starts where the name begins, which relies on full ending in
      // name: for "C:\a\b.txt" that is 10 - 5 = 5, the "b".
      return put_text(out,
                      highlight(*in.query, e.full, in_path ? 0 : e.full.size() - e.name.size()));
  }
}

// Returns a reference to the replacement or to the entry's own string, so both must outlive its
// use.
const std::wstring& item_name(const ListInput& in, std::size_t index) {
  return index == 0 && in.first_name ? *in.first_name : in.result->hits[index].entry->name;
}

}  // namespace

// Low byte first. The zero unit is added even to an empty text, which therefore takes two bytes.
void put_units(Bytes& out, std::wstring_view text) {
  for (wchar_t c : text) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

// Walking the table, not the request, is what puts the values in bit order and passes over bits
// without a row.
void put_values(Bytes& out, const Hit& hit, const ListInput& in, const std::wstring& name) {
  for (const RequestBit& row : request_bits) {
    if (in.request_flags & row.bit) put_value(out, row, hit, in, name);
  }
}

void put_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

// Overwrites four bytes in place and does not grow the list, so at + 3 must lie inside it.
void set_u32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get_u32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// The blocks are built before anything is written, because an item's offset depends on the sizes
// of the blocks before it.
Bytes build_list_v2(const ListInput& in) {
  const std::vector<Hit>& hits = in.result->hits;
  std::vector<Bytes> blocks;
  std::size_t size = kHeaderV2;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    Bytes block;
    put_values(block, hits[i], in, item_name(in, i));
    size += kItemV2 + block.size();
    blocks.push_back(std::move(block));
  }
  Bytes out;
  out.reserve(size);
  put_u32(out, in.result->total);
  put_u32(out, static_cast<std::uint32_t>(blocks.size()));
  put_u32(out, in.offset);
  put_u32(out, in.request_flags);
  put_u32(out, in.sort);
  // Offsets count from the start of the list. With two items the first block is at 20 + 2 * 8 =
  // 36; if it takes 10 bytes, the second is at 46.
  std::size_t data = kHeaderV2 + kItemV2 * blocks.size();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    put_u32(out, hits[i].entry->folder ? ITEM_FOLDER : 0);
    put_u32(out, static_cast<std::uint32_t>(data));
    data += blocks[i].size();
  }
  for (const Bytes& block : blocks) out.insert(out.end(), block.begin(), block.end());
  return out;
}

// Items go to out while their texts gather in a second buffer that is appended at the end; base is
// where that buffer will then start. The folder and file counts cover only the items in this list,
// while total is the search's own.
Bytes build_list_v1(const ListInput& in) {
  const std::vector<Hit>& hits = in.result->hits;
  const std::size_t count = hits.size();
  std::uint32_t folders = 0;
  for (const Hit& hit : hits) folders += hit.entry->folder ? 1 : 0;
  Bytes out;
  put_u32(out, folders);
  put_u32(out, static_cast<std::uint32_t>(count) - folders);
  put_u32(out, in.result->total);
  put_u32(out, 0);
  put_u32(out, 0);
  put_u32(out, static_cast<std::uint32_t>(count));
  put_u32(out, 0);
  Bytes texts;
  std::size_t base = kHeaderV1 + kItemV1 * count;
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = *hits[i].entry;
    // An entry without a path still gets a lone zero unit as its path text, so its path offset
    // points at an empty string.
    std::uint32_t flags = (e.folder ? ITEM_FOLDER : 0) | (e.path.empty() ? ITEM_NAME_ONLY : 0);
    put_u32(out, flags);
    // Noted before the path is added, since the texts go path then name but the item holds the
    // name's offset first. For a single item with path "C:" and name "a", base is 40, the path is
    // at 40 and the name at 46.
    std::size_t path_at = base + texts.size();
    put_units(texts, e.path);
    put_u32(out, static_cast<std::uint32_t>(base + texts.size()));
    put_units(texts, item_name(in, i));
    put_u32(out, static_cast<std::uint32_t>(path_at));
  }
  out.insert(out.end(), texts.begin(), texts.end());
  return out;
}

}  // namespace sim
