// How the re-sort by path codes units into its keys, chosen in one pass
// before the first round: the fewer bits a unit needs, the more units a
// round reads. A list whose units all lie below 0x100 codes each folded
// unit by its rank among those the list holds, in as few bits as their
// number needs: nine units a round for up to 63 distinct ones, as most file
// names have. Wider lists take 12 or 16 bits a unit.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "wire/sort_v1_internal.h"

namespace qz::path_sort {

namespace {

// Bits a unit takes in a key when `units` holds every unit of the texts
// or'ed and `codes` is the number of distinct folded units other than 0 of
// a list below 0x100: 5, 6 or 8 bits (ten, nine or seven units a round),
// else 12 or 16 (four or three).
unsigned width_of(unsigned units, unsigned codes) {
  if (units < 0x100) return codes < 32 ? 5 : codes < 64 ? 6 : 8;
  return units < 0x1000 ? 12 : 16;
}

// The units of [place, end) or'ed, each unit's low byte marked in `seen`;
// four units a word while whole words are left.
unsigned scan_units(const std::byte* place, const std::byte* end, std::uint8_t (&seen)[256]) {
  std::uint64_t words = 0;
  for (; end - place >= 8; place += 8) {
    std::uint64_t word;
    std::memcpy(&word, place, 8);
    words |= word;
    seen[word & 0xFF] = 1;
    seen[(word >> 16) & 0xFF] = 1;
    seen[(word >> 32) & 0xFF] = 1;
    seen[(word >> 48) & 0xFF] = 1;
  }
  auto bits = static_cast<unsigned>((words | words >> 16 | words >> 32 | words >> 48) & 0xFFFF);
  for (; place < end; place += 2) {
    const char16_t unit = load_unit(place);
    bits |= unit;
    seen[unit & 0xFF] = 1;
  }
  return bits;
}

}  // namespace

// Every unit a round reads lies at or after the lowest text offset; when
// every text in the message begins at an offset of that one's parity, the
// units from there to the message's end, read a word at a time, hold them
// all: or'ed, they bound the widest, and their low bytes show which units a
// narrow list holds. Texts of both parities keep the full width.
void PathSort::choose_width() {
  std::uint32_t from = 0;
  if (!texts_share_parity(from)) return;
  std::uint32_t low_bytes[8] = {};
  const unsigned widest = units_from(from, low_bytes);
  unit_width_ = width_of(widest, rank_codes(low_bytes));
}

// Whether every text inside the message begins at an offset of one parity;
// `lowest` is set to the lowest such offset, or the message's size.
bool PathSort::texts_share_parity(std::uint32_t& lowest) {
  const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
  std::atomic<std::uint32_t> low_all{list_.size};
  std::atomic<std::uint32_t> parities{0};  // bit 0: a text at an even offset, bit 1: odd
  crew_.run(parts, [&](std::uint32_t part) {
    std::uint32_t low = list_.size;
    std::uint32_t seen = 0;
    for (std::uint32_t i = part_of(count_, part, parts); i < part_of(count_, part + 1, parts);
         ++i) {
      const ItemV1 item = item_v1(list_, i);
      for (const std::uint32_t at : {item.path_offset, item.name_offset}) {
        if (at >= list_.size) continue;
        low = std::min(low, at);
        seen |= 1u << (at & 1);
      }
    }
    parities.fetch_or(seen, std::memory_order_relaxed);
    lower_to(low_all, low);
  });
  lowest = low_all.load(std::memory_order_relaxed);
  return parities.load(std::memory_order_relaxed) != 3;
}

// The units from offset `from` to the message's end, or'ed; each low byte
// among them is set in `low_bytes`, 32 to a word.
unsigned PathSort::units_from(std::uint32_t from, std::uint32_t (&low_bytes)[8]) {
  const std::uint32_t parts = crew_.threads() * PARTS_PER_THREAD;
  const std::uint32_t units = (list_.size - from) / 2;
  std::atomic<unsigned> all{0};
  std::atomic<std::uint32_t> low_sets[8] = {};
  crew_.run(parts, [&](std::uint32_t part) {
    const std::byte* place = list_.data + from + 2 * std::size_t{part_of(units, part, parts)};
    const std::byte* end = list_.data + from + 2 * std::size_t{part_of(units, part + 1, parts)};
    std::uint8_t seen[256] = {};
    all.fetch_or(scan_units(place, end, seen), std::memory_order_relaxed);
    for (unsigned w = 0; w < 8; ++w) {
      std::uint32_t set = 0;
      for (unsigned b = 0; b < 32; ++b) set |= std::uint32_t{seen[32 * w + b]} << b;
      if (set != 0) low_sets[w].fetch_or(set, std::memory_order_relaxed);
    }
  });
  for (unsigned w = 0; w < 8; ++w) low_bytes[w] = low_sets[w].load(std::memory_order_relaxed);
  return all.load(std::memory_order_relaxed);
}

// Fills code_ from the units a narrow list holds and gives the number of
// distinct folded units other than 0. The codes keep the order of the
// folded units: a unit's code is one more than the number of distinct
// folded units below it; 0 stays 0.
unsigned PathSort::rank_codes(const std::uint32_t (&low_bytes)[8]) {
  bool folded[256] = {};
  for (unsigned unit = 1; unit < 256; ++unit) {
    if ((low_bytes[unit / 32] >> (unit % 32)) & 1) {
      folded[folded_unit(static_cast<char16_t>(unit))] = true;
    }
  }
  unsigned codes = 0;
  std::uint8_t rank[256] = {};
  for (unsigned unit = 1; unit < 256; ++unit) {
    if (folded[unit]) rank[unit] = static_cast<std::uint8_t>(++codes);
  }
  for (unsigned unit = 0; unit < 256; ++unit) {
    code_[unit] = rank[folded_unit(static_cast<char16_t>(unit))];
  }
  return codes;
}

}  // namespace qz::path_sort
