// Result lists broken on purpose, so that tests can show a reader stays
// inside the message.
#include <string>

#include "result_lists.h"

namespace sim {

namespace {

// A name added here also needs its case in break_v1, break_v2 or build_malformed, or the list goes
// out unbroken.
constexpr std::wstring_view kKinds[] = {
    L"v1-count-past-end", L"v1-offset-outside", L"v1-no-terminator", L"v2-short-header",
    L"v2-count-past-end", L"v2-offset-outside", L"v2-text-past-end", L"v2-no-terminator",
    L"cbdata-0",          L"count-ffffffff",    L"all-flags",        L"overlapping",
    L"backwards",         L"long-text"};

constexpr std::size_t kLongText = 100000;
// How far v2-text-past-end's text runs past the end of the list: units
// beyond it, not just a missing terminator (v2-no-terminator's case).
constexpr std::uint32_t kUnitsPastEnd = 4;

// A kind tied to one layout overrides the query's version, so a v1- kind sends a version 1 list
// even to a version 2 query.
int layout_version(std::wstring_view kind, int query_version) {
  if (kind.starts_with(L"v1-")) return 1;
  if (kind.starts_with(L"v2-") || kind == L"all-flags") return 2;
  return query_version;
}

// Works on a finished version 1 list: the item count is at byte 20, and 12-byte items start at
// byte 28, each with its two text offsets at +4 and +8.
void break_v1(std::wstring_view kind, Bytes& list) {
  const std::size_t size = list.size();
  const std::uint32_t count = get_u32(list, 20);
  auto item = [](std::uint32_t i) { return 28 + 12 * static_cast<std::size_t>(i); };
  if (kind == L"v1-count-past-end") {
    // The smallest count whose items cannot fit: a list of 100 bytes gets 72 / 12 + 1 = 7, and
    // seven items would end at byte 112.
    set_u32(list, 20, static_cast<std::uint32_t>((size - 28) / 12 + 1));
  } else if (kind == L"v1-offset-outside" && count > 0) {
    // One offset lies exactly at the end, the other so high that adding a small length to it wraps
    // in 32 bits.
    set_u32(list, item(0) + 4, static_cast<std::uint32_t>(size));
    set_u32(list, item(0) + 8, 0xFFFFFFF0u);
  } else if (kind == L"v1-no-terminator") {
    list.resize(size - 2);  // the last item's name ends the list
  } else if (kind == L"count-ffffffff") {
    set_u32(list, 20, 0xFFFFFFFFu);
  } else if (kind == L"overlapping") {
    for (std::uint32_t i = 1; i < count; ++i) {
      set_u32(list, item(i) + 4, get_u32(list, item(0) + 4));
      set_u32(list, item(i) + 8, get_u32(list, item(0) + 8));
    }
  } else if (kind == L"backwards") {
    for (std::uint32_t i = 0; i < count; ++i) {
      // Points back into the header and at the item's own record instead of forward to the texts.
      set_u32(list, item(i) + 4, 0);
      set_u32(list, item(i) + 8, static_cast<std::uint32_t>(item(i)));
    }
  }
}

// The version 2 counterpart: the count is at byte 4, and 8-byte items start at byte 20, each with
// the offset of its data block at +4.
void break_v2(std::wstring_view kind, Bytes& list) {
  const std::size_t size = list.size();
  const std::uint32_t count = get_u32(list, 4);
  auto item = [](std::uint32_t i) { return 20 + 8 * static_cast<std::size_t>(i); };
  if (kind == L"v2-short-header") {
    list.resize(12);
  } else if (kind == L"v2-count-past-end") {
    set_u32(list, 4, static_cast<std::uint32_t>((size - 20) / 8 + 1));
  } else if (kind == L"v2-offset-outside" && count > 0) {
    set_u32(list, item(0) + 4, static_cast<std::uint32_t>(size));
    if (count > 1) set_u32(list, item(count - 1) + 4, 0xFFFFFFF8u);
  } else if (kind == L"v2-text-past-end" && count > 0) {
    std::size_t at = get_u32(list, item(count - 1) + 4);
    // Overwrites the length in front of the last block's first text. With size 200 and at 180, 8
    // units remain, so 12 are claimed and the text would end at byte 208.
    set_u32(list, at, static_cast<std::uint32_t>((size - at - 4) / 2 + kUnitsPastEnd));
  } else if (kind == L"v2-no-terminator") {
    list.resize(size - 2);
  } else if (kind == L"count-ffffffff") {
    set_u32(list, 4, 0xFFFFFFFFu);
  } else if (kind == L"all-flags") {
    // The items keep the contents built for REQUEST_KNOWN; only the header now claims all 32 bits.
    set_u32(list, 12, 0xFFFFFFFFu);
  } else if (kind == L"overlapping") {
    for (std::uint32_t i = 1; i < count; ++i)
      set_u32(list, item(i) + 4, get_u32(list, item(0) + 4));
  } else if (kind == L"backwards") {
    std::size_t fixed = item(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Offsets climb by 8 from 0 and stay below the end of the item table: three items get 0, 8
      // and 16, with the table ending at 44.
      set_u32(list, item(i) + 4, static_cast<std::uint32_t>((8 * i) % fixed));
    }
  }
}

}  // namespace

bool is_malformed_kind(std::wstring_view kind) {
  for (std::wstring_view k : kKinds) {
    if (k == kind) return true;
  }
  return false;
}

// Builds a well-formed list first and then damages it. The input comes by value, so the changed
// flags do not reach the caller's copy.
Bytes build_malformed(std::wstring_view kind, int version, ListInput input) {
  if (kind == L"cbdata-0") return {};
  const int layout = layout_version(kind, version);
  // Declared outside the branch because input.first_name points to it until the list is built.
  std::wstring long_name;
  if (kind == L"v2-text-past-end" || kind == L"v2-no-terminator") {
    // The last value of every block must be a text.
    input.request_flags &= REQUEST_TEXTS;
    // Masking may leave no flag at all, and then a block would hold no text to break.
    if (input.request_flags == 0) input.request_flags = REQUEST_FILENAME;
  } else if (kind == L"all-flags") {
    input.request_flags = REQUEST_KNOWN;
  } else if (kind == L"long-text") {
    long_name.assign(kLongText, L'x');
    input.first_name = &long_name;
    input.request_flags |= REQUEST_NAME;
  }
  Bytes list = layout == 1 ? build_list_v1(input) : build_list_v2(input);
  if (layout == 1) {
    break_v1(kind, list);
  } else {
    break_v2(kind, list);
  }
  return list;
}

}  // namespace sim
