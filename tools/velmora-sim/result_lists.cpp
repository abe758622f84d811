/*
 * Serialises a search result into one of two binary layouts, whose items point to their data by
 * byte offsets from the start of the list. Numbers are written low byte first and texts as 16-bit
 * units with a terminator. build_list_v2 makes all data blocks before the item table, while
 * build_list_v1 grows the texts beside the table and appends them at the end. Both read entries
 * through the pointers in the hits, so the entries must still exist.
 */
#include "result_lists.h"

namespace sim {

namespace {

constexpr std::size_t kHeaderV2 = 20, kItemV2 = 8;
constexpr std::size_t kHeaderV1 = 28, kItemV1 = 12;

void put_u64(Bytes& out, std::uint64_t value) {
  put_u32(out, static_cast<std::uint32_t>(value));
  put_u32(out, static_cast<std::uint32_t>(value >> 32));
}

// The length counts units without the terminator: abc is a 3 followed by 8 bytes, 12 bytes in all.
void put_text(Bytes& out, std::wstring_view text) {
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  put_units(out, text);
}

// A bit without a case adds no bytes, yet build_list_v2 copies request_flags to the header as they
// are. The flags must therefore be limited to REQUEST_KNOWN beforehand, or a reader would expect
// values that are not there.
void put_value(Bytes& out, std::uint32_t bit, const Hit& hit, const ListInput& in,
               const std::wstring& name) {
  const Entry& e = *hit.entry;
  const bool in_path = (in.query->search_flags & MATCH_PATH) != 0;
  switch (bit) {
    case 0x1:
      return put_text(out, name);
    case 0x2:
      return put_text(out, e.path);
    case 0x4:
      return put_text(out, e.full);
    case 0x8:
      return put_text(out, e.extension);
    case 0x10:
      return put_u64(out, e.size);
    case 0x20:
      return put_u64(out, e.created);
    case 0x40:
      return put_u64(out, e.modified);
    case 0x80:
      return put_u64(out, e.accessed);
    case 0x100:
      return put_u32(out, e.attributes);
    case 0x200:
      return put_text(out, L"");  // no entry comes from a file list
    case 0x400:
      return put_u32(out, hit.run_count);
    case 0x800:
      return put_u64(out, e.date_run);
    case 0x1000:
      return put_u64(out, e.recently_changed);
    // Without MATCH_PATH only the name was searched, so only it is marked.
    case 0x2000:
      return put_text(out, highlight(*in.query, name));
    case 0x4000:
      // Starting at the end of the path marks nothing, but the call still doubles literal stars.
      return put_text(out, highlight(*in.query, e.path, in_path ? 0 : e.path.size()));
    case 0x8000:
      // The full name ends with the name, so the difference is where the name starts: for
      // C:\q\a.txt it is 10 - 5 = 5.
      return put_text(out,
                      highlight(*in.query, e.full, in_path ? 0 : e.full.size() - e.name.size()));
  }
}

// Returns a reference into the input or the entry, without a copy. The replacement applies to the
// first item's name values only; its path and full name stay those of the entry.
const std::wstring& item_name(const ListInput& in, std::size_t index) {
  return index == 0 && in.first_name ? *in.first_name : in.result->hits[index].entry->name;
}

}  // namespace

void put_units(Bytes& out, std::wstring_view text) {
  for (wchar_t c : text) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

void put_values(Bytes& out, const Hit& hit, const ListInput& in, const std::wstring& name) {
  for (int shift = 0; shift < 32; ++shift) {
    const std::uint32_t bit = 1u << shift;
    if (in.request_flags & bit) put_value(out, bit, hit, in, name);
  }
}

void put_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

// Overwrites four bytes that must already exist; the vector is not grown.
void set_u32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Reads from the highest byte down, so 01 02 00 00 gives 0x201. The four bytes from `at` must
// exist.
std::uint32_t get_u32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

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
  // The first block follows the table. With two items that is 20 + 2 * 8 = 36, and a first block
  // of 12 bytes puts the second at 48.
  std::size_t data = kHeaderV2 + kItemV2 * blocks.size();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    put_u32(out, hits[i].entry->folder ? ITEM_FOLDER : 0);
    put_u32(out, static_cast<std::uint32_t>(data));
    data += blocks[i].size();
  }
  for (const Bytes& block : blocks) out.insert(out.end(), block.begin(), block.end());
  return out;
}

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
    std::uint32_t flags = (e.folder ? ITEM_FOLDER : 0) | (e.path.empty() ? ITEM_NAME_ONLY : 0);
    put_u32(out, flags);
    // The path is written before the name but its offset comes last in the item, so it is noted
    // before the texts grow. With one item and the path C:\q, the path is at 28 + 12 = 40 and the
    // name at 50.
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
