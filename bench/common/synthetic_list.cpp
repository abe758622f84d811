// Every item is derived from its index alone, so a list is built in two
// passes (measure, then write) straight into one block of its exact size:
// no peak above the list itself while building.
#include "synthetic_list.h"

#include <cstring>
#include <string>

namespace bench {

namespace {

// All bits set marks an absent size or date; some_date stays below 133801200000000000, so a real
// date can't collide with it.
constexpr std::uint64_t NO_VALUE = ~static_cast<std::uint64_t>(0);
// 2015-01-01T00:00:00Z and about ten years of 100 ns ticks.
constexpr std::uint64_t BASE_FILETIME = 130645440000000000ull;
constexpr std::uint64_t TEN_YEARS = 3155760000000000ull;

// Each step can be undone, so different inputs give different results, and neighbouring indices
// show no common pattern. The first addition keeps 0 from mapping to itself.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

const char16_t* const kWords[] = {u"Users",       u"bench",         u"Documents", u"Projects",
                                  u"src",         u"build",         u"Photos",    u"2023",
                                  u"archive",     u"Program Files", u"data",      u"reports",
                                  u"client-work", u"tmp",           u"Music",     u"node_modules"};
const char16_t* const kExtensions[] = {u"txt", u"cpp", u"h",    u"jpg",
                                       u"mp3", u"pdf", u"docx", u"json"};

struct Item {
  std::u16string path, name, extension, filename, list_name;
  bool folder = false;
  std::uint64_t size = 0, created = 0, modified = 0, accessed = 0, run_date = 0, changed = 0;
  std::uint32_t attributes = 0, run_count = 0;
};

std::u16string decimal(std::uint64_t value) {
  std::u16string digits;
  do {
    // Digits come out lowest first, so each goes in front: 120 grows as 0, 20, 120. Testing after
    // the step makes 0 give one digit, not an empty text.
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

std::uint64_t some_date(std::uint64_t h) { return BASE_FILETIME + h % TEN_YEARS; }

Item make_item(std::uint32_t index) {
  // h picks the path, name and kind, g the numbers and dates. Both follow from index, so the
  // measuring and writing passes agree.
  const std::uint64_t h = mix(index);
  const std::uint64_t g = mix(h);
  Item item;
  item.path = u"C:";
  const int depth = 1 + static_cast<int>((h >> 16) % 5);
  for (int d = 0; d < depth; ++d) {
    item.path += u'\\';
    item.path += kWords[(h >> (4 * d)) % 16];
  }
  item.folder = (h >> 40) % 16 == 0;
  item.name = kWords[(h >> 20) % 16];
  item.name += u'-';
  item.name += decimal(index);
  if (!item.folder) {
    item.extension = kExtensions[(h >> 28) % 8];
    item.name += u'.';
    item.name += item.extension;
  }
  item.filename = item.path + u'\\' + item.name;
  item.list_name = u"C:\\lists\\list-" + decimal(index % 7) + u".efu";
  // The limit is 1000 to the power 1 to 5, to vary the digit count: a remainder of 2 gives
  // 1000000000 and a size below it. Folders with an odd g have no size.
  std::uint64_t magnitude = 1000;
  for (std::uint64_t m = (g >> 8) % 5; m > 0; --m) magnitude *= 1000;
  item.size = item.folder && (g & 1) ? NO_VALUE : g % magnitude;
  item.created = some_date(g >> 3);
  item.modified = (g >> 50) % 64 == 0 ? NO_VALUE : some_date(mix(g));
  item.accessed = some_date(mix(g + 1));
  item.changed = some_date(mix(g + 2));
  // About a quarter of the items get a count, which can still be 0; run_date goes by the final
  // count.
  item.run_count = static_cast<std::uint32_t>((g >> 60) % 4 == 0 ? (g >> 20) % 500 : 0);
  item.run_date = item.run_count == 0 ? NO_VALUE : some_date(mix(g + 3));
  item.attributes = item.folder ? 0x10 : 0x20;
  if ((g >> 33) % 8 == 0) item.attributes |= 0x1;
  if ((g >> 36) % 16 == 0) item.attributes |= 0x2;
  return item;
}

// "*xy*" around two units of the text after `from`, stars in the text doubled.
std::u16string highlighted(const std::u16string& text, std::size_t from) {
  std::u16string out;
  // Falls back to the start when the text has no two units from there on. With from 1, abcd
  // becomes a*bc*d.
  const std::size_t mark = from + 1 < text.size() ? from : 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == mark || i == mark + 2) out += u'*';
    if (text[i] == u'*') out += u'*';
    out += text[i];
  }
  // The loop never reaches mark + 2 when the marked pair ends the text, so the closing star is
  // added here: abc from 1 gives a*bc*.
  if (mark + 2 >= text.size()) out += u'*';
  return out;
}

// Writes values at a cursor, or only counts their bytes when out is null.
class Cursor {
 public:
  explicit Cursor(std::byte* out) : out_(out) {}
  std::size_t at() const { return at_; }
  void u32(std::uint32_t value) { put(&value, 4); }
  void u64(std::uint64_t value) { put(&value, 8); }
  void units(const std::u16string& text) { put(text.data(), 2 * text.size()); }
  void text(const std::u16string& text) {
    u32(static_cast<std::uint32_t>(text.size()));
    units(text);
    unit(0);
  }
  void unit(char16_t value) { put(&value, 2); }
  void patch_u32(std::size_t place, std::uint32_t value) {
    if (out_ != nullptr) std::memcpy(out_ + place, &value, 4);
  }

 private:
  void put(const void* bytes, std::size_t size) {
    if (out_ != nullptr) std::memcpy(out_ + at_, bytes, size);
    // Advances in both modes, so the offsets and the total of the counting pass equal those of the
    // writing pass.
    at_ += size;
  }
  std::byte* out_;
  std::size_t at_ = 0;
};

// Values go out in ascending flag order without padding, so finding one means walking past those
// before it. With NARROW_FLAGS a 20-unit filename makes 4 + 42 + 8 + 8 = 62 bytes.
void write_block(Cursor& cursor, const Item& item, std::uint32_t flags) {
  const std::size_t name_at = item.filename.size() - item.name.size();
  if (flags & 0x1) cursor.text(item.name);
  if (flags & 0x2) cursor.text(item.path);
  if (flags & 0x4) cursor.text(item.filename);
  if (flags & 0x8) cursor.text(item.extension);
  if (flags & 0x10) cursor.u64(item.size);
  if (flags & 0x20) cursor.u64(item.created);
  if (flags & 0x40) cursor.u64(item.modified);
  if (flags & 0x80) cursor.u64(item.accessed);
  if (flags & 0x100) cursor.u32(item.attributes);
  if (flags & 0x200) cursor.text(item.list_name);
  if (flags & 0x400) cursor.u32(item.run_count);
  if (flags & 0x800) cursor.u64(item.run_date);
  if (flags & 0x1000) cursor.u64(item.changed);
  if (flags & 0x2000) cursor.text(highlighted(item.name, 1));
  if (flags & 0x4000) cursor.text(highlighted(item.path, 3));
  if (flags & 0x8000) cursor.text(highlighted(item.filename, name_at + 1));
}

void write_v2(Cursor& cursor, std::uint32_t count, std::uint32_t flags) {
  cursor.u32(count);  // total_results
  cursor.u32(count);
  cursor.u32(0);
  cursor.u32(flags);
  cursor.u32(0);
  const std::size_t records = cursor.at();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Room for each item's flags and offset, patched once its block's place is known. With two
    // items the records start at 20 and the first block at 36.
    cursor.u32(0);
    cursor.u32(0);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const Item item = make_item(i);
    cursor.patch_u32(records + 8 * i, item.folder ? 0x1 : 0);
    cursor.patch_u32(records + 8 * i + 4, static_cast<std::uint32_t>(cursor.at()));
    write_block(cursor, item, flags);
  }
}

// Items in a shuffled order; every 5th path has its drive letter and first
// folder in other case.
void write_v1(Cursor& cursor, std::uint32_t count, std::u16string_view folder) {
  // Seven values, with count in the third and sixth, make 28 bytes; three per record follow as
  // placeholders.
  for (int field = 0; field < 7; ++field) cursor.u32(field == 2 || field == 5 ? count : 0);
  const std::size_t records = cursor.at();
  for (std::uint32_t i = 0; i < 3 * count; ++i) cursor.u32(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Drawing from four times count numbers breaks the order and can repeat an item. The 64-bit
    // product can't wrap, and with count 0 the loop never divides.
    Item item = make_item(static_cast<std::uint32_t>(mix(i) % (count * 4ull)));
    // The path keeps its leading backslash, so folder must come without a trailing one.
    if (!folder.empty()) item.path = std::u16string(folder) + item.path.substr(2);  // after "C:"
    if (i % 5 == 0) {
      for (std::size_t u = 0; u < 6 && u < item.path.size(); ++u) {
        const char16_t c = item.path[u];
        if (c >= u'a' && c <= u'z')
          item.path[u] = c - 32;
        else if (c >= u'A' && c <= u'Z')
          item.path[u] = c + 32;
      }
    }
    // Records 999, 1999 and so on carry 0x2, for which literal_v1_lines prints the name without
    // its path.
    cursor.patch_u32(records + 12 * i, i % 1000 == 999 ? 0x2 : 0);
    cursor.patch_u32(records + 12 * i + 4, static_cast<std::uint32_t>(cursor.at()));
    cursor.units(item.name);
    cursor.unit(0);
    cursor.patch_u32(records + 12 * i + 8, static_cast<std::uint32_t>(cursor.at()));
    cursor.units(item.path);
    cursor.unit(0);
  }
}

// write must produce the same sequence both times, or the second run would not fit the block. The
// size is kept in 32 bits, so a list must stay below 4 GiB.
template <typename Write>
ListBytes build(Write write) {
  Cursor measure(nullptr);
  write(measure);
  ListBytes list;
  list.size = static_cast<std::uint32_t>(measure.at());
  list.data = std::make_unique<std::byte[]>(list.size);
  Cursor cursor(list.data.get());
  write(cursor);
  return list;
}

}  // namespace

ListBytes build_list_v2(std::uint32_t count, std::uint32_t request_flags) {
  return build([&](Cursor& cursor) { write_v2(cursor, count, request_flags); });
}

ListBytes build_list_v1(std::uint32_t count, std::u16string_view folder) {
  return build([&](Cursor& cursor) { write_v1(cursor, count, folder); });
}

}  // namespace bench
