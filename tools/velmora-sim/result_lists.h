// The two result-list layouts the service sends back, well formed or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "matching.h"
#include "request_bits.h"
#include "search.h"

namespace sim {

using Bytes = std::vector<unsigned char>;

inline constexpr std::uint32_t ITEM_FOLDER = 0x1;
inline constexpr std::uint32_t ITEM_NAME_ONLY = 0x2;  // version 1: an entry without a path

struct ListInput {
  const SearchResult* result;
  const Query* query;
  std::uint32_t request_flags;  // the layout's bits (version 2)
  std::uint32_t offset;
  std::uint32_t sort;
  const std::wstring* first_name = nullptr;  // replaces the first item's name
};

// Header total_results, item_count, offset, request_flags, sort; items
// (flags, data_offset); one data block per item with the values in
// ascending bit order.
Bytes build_list_v2(const ListInput& input);
// Header with total_results at 8 and item_count at 20; items (flags,
// name_offset, path_offset) at 28; each item's path and name after them.
Bytes build_list_v1(const ListInput& input);

// One item's data block: its values in ascending bit order of the request,
// each as its row of request_bits says; bits without a row carry none.
void put_values(Bytes& out, const Hit& hit, const ListInput& in, const std::wstring& name);
// A version-1 item's texts: the path, then the name, each with its terminator.
void put_units(Bytes& out, std::wstring_view text);

void put_u32(Bytes& out, std::uint32_t value);
void set_u32(Bytes& out, std::size_t at, std::uint32_t value);
std::uint32_t get_u32(const Bytes& bytes, std::size_t at);

bool is_malformed_kind(std::wstring_view kind);
// The list broken in the named way; version is that of the query.
Bytes build_malformed(std::wstring_view kind, int version, ListInput input);

}  // namespace sim
