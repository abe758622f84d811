// The test double's file handles: standard output and error, and files kept
// in memory by name.
#include <algorithm>

#include "fake_internal.h"
#include "fake_os.h"

namespace fake {
namespace {

// Appends what fits below the capacity; false when not all of it did, like
// a full disk or a reader that has gone away.
bool append_limited(std::string& target, const std::optional<std::size_t>& capacity,
                    const char* data, std::uint32_t size, std::uint32_t& written) {
  std::size_t room = size;
  if (capacity) room = *capacity > target.size() ? *capacity - target.size() : 0;
  const std::size_t count = std::min<std::size_t>(room, size);
  target.append(data, count);
  written = static_cast<std::uint32_t>(count);
  return count == size;
}

bool write_stdout(const char* data, std::uint32_t size, std::uint32_t& written) {
  auto& s = state();
  ++s.stdout_write_calls;
  if (!s.stdout_is_console && s.stdout_takes_nothing) return true;
  if (!s.stdout_is_console) {
    const bool whole = append_limited(s.stdout_bytes, s.stdout_capacity, data, size, written);
    if (whole || !s.stdout_reader_gone) return whole;
    // As Wine's pipe: a write the reader left in takes the part that fit
    // and succeeds; the next one fails.
    s.last_write_reader_gone = written == 0;
    return written > 0;
  }
  // Bytes written to the console show as characters of its (ASCII) code page.
  s.console_byte_writes.emplace_back(data, size);
  const std::u16string text(reinterpret_cast<const unsigned char*>(data),
                            reinterpret_cast<const unsigned char*>(data) + size);
  detail::put_console_text(text.data(), text.size());
  written = size;
  return true;
}

bool valid_file_name(const std::string& name) {
  if (name.empty()) return false;
  // Characters the file system refuses; ':' only after a drive letter.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<' || c == '>' || c == '|' || c == '"' || c == '?' || c == '*') return false;
    if (c == ':' && i != 1) return false;
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  const char last = name.back();
  return last != '\\' && last != '/';
}

}  // namespace
}  // namespace fake

namespace os {

bool write_found_reader_gone() { return fake::state().last_write_reader_gone; }

bool write_file(Handle h, const void* data, std::uint32_t size, std::uint32_t& written) {
  auto& s = fake::state();
  s.last_write_reader_gone = false;
  const auto* bytes = static_cast<const char*>(data);
  written = 0;
  if (h == fake::STDOUT_HANDLE) return fake::write_stdout(bytes, size, written);
  if (h == fake::STDERR_HANDLE) {
    s.stderr_bytes.append(bytes, size);
    written = size;
    return true;
  }
  const auto open = s.open_files.find(h);
  if (open == s.open_files.end()) return false;
  fake::File& file = s.files[open->second];
  if (file.fail_writes) return false;
  return fake::append_limited(file.bytes, file.capacity, bytes, size, written);
}

Handle create_file_for_write(const char16_t* name, std::uint32_t flags_and_attributes) {
  constexpr std::uint32_t READ_ONLY = 0x1;  // FILE_ATTRIBUTE_READONLY
  auto& s = fake::state();
  const std::string key = fake::detail::key_of(name);
  if (s.create_fails || !fake::valid_file_name(key) || s.folders.count(key) != 0) {
    return INVALID_HANDLE;
  }
  // OPEN_ALWAYS: an existing file keeps its bytes and its attributes, a new
  // one is empty and takes the attributes asked for.
  const auto existing = s.files.find(key);
  if (existing != s.files.end() && (existing->second.attributes & READ_ONLY) != 0) {
    return INVALID_HANDLE;
  }
  if (existing == s.files.end()) s.files[key].attributes = flags_and_attributes;
  const Handle h = s.next_handle++;
  s.open_files[h] = key;
  return h;
}

void truncate_file(Handle h) {
  auto& s = fake::state();
  const auto open = s.open_files.find(h);
  if (open != s.open_files.end()) s.files[open->second].bytes.clear();
}

void close_handle(Handle h) {
  auto& s = fake::state();
  s.closed_handles.push_back(h);
  s.open_files.erase(h);
}

// A folder of the name cannot be deleted as a file.
DeleteResult delete_file_ansi(const char* path) {
  auto& s = fake::state();
  const std::string key = path ? path : "";
  if (s.folders.count(key) != 0) return DeleteResult::FAILED;
  s.deleted_files.push_back(key);
  const bool existed = s.files.erase(key) + s.profiles.erase(key) != 0;
  s.profile_order.erase(key);
  return existed ? DeleteResult::DELETED : DeleteResult::NOT_FOUND;
}

}  // namespace os
