// The test double's path routines: full path against a current directory,
// removing the last element, joining.
#include <string>
#include <vector>

#include "fake_os.h"

namespace fake {
namespace {

template <typename Char>
bool has_drive(const std::basic_string<Char>& p) {
  // A name shorter than two units gives 0, which fails both letter ranges, so p[1] is read only
  // when it exists.
  const Char c = p.size() >= 2 ? p[0] : 0;
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && p[1] == ':';
}

// Resolves "." and ".." and empty elements of an absolute "X:\..." path.
std::u16string normalize(const std::u16string& absolute) {
  // The first three units are kept unexamined as the root, so the caller must pass at least "X:\";
  // substr(3) throws on less than that. "C:\a\.\b\..\c\" leaves the elements a and c and becomes
  // "C:\a\c\".
  const std::u16string root = absolute.substr(0, 3);
  std::vector<std::u16string> elements;
  std::u16string element;
  const std::u16string rest = absolute.substr(3);
  // Runs one step past the end so that a last element with no backslash after it is handled too.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] != u'\\') {
      element += rest[i];
      continue;
    }
    if (element == u"..") {
      if (!elements.empty()) elements.pop_back();
    } else if (!element.empty() && element != u".") {
      elements.push_back(element);
    }
    element.clear();
  }
  std::u16string out = root;
  for (std::size_t i = 0; i < elements.size(); ++i) out += (i ? u"\\" : u"") + elements[i];
  const bool trailing = !rest.empty() && rest.back() == u'\\';
  if (trailing && !elements.empty()) out += u'\\';
  return out;
}

std::u16string absolute_of(const std::u16string& p, const std::u16string& cwd) {
  // Setting bit 0x20 folds the case of a letter, so "c:" and "C:" are one drive.
  const bool same_drive = has_drive(cwd) && has_drive(p) && (p[0] | 0x20) == (cwd[0] | 0x20);
  if (has_drive(p) && p.size() >= 3 && p[2] == u'\\') return p;
  if (has_drive(p) && !same_drive) return p.substr(0, 2) + u"\\" + p.substr(2);
  // With the current directory "C:\dir", "C:x" gives "C:\dir\x". If the directory is a root, the
  // doubled backslash is an empty element that normalize drops.
  if (has_drive(p)) return p.size() == 2 ? cwd : cwd + u"\\" + p.substr(2);
  if (p[0] == u'\\') return cwd.substr(0, 2) + p;
  return cwd + u"\\" + p;
}

// PathRemoveFileSpec: cut at the last backslash, keeping a root such as
// "C:\" or "\" whole.
template <typename Char>
void remove_spec(std::basic_string<Char>& p) {
  // spec is the length to keep. "C:\a\b.txt" is cut to 4 units, "C:\a", and a second call cuts
  // that to 3, "C:\"; a bare "b.txt" becomes empty.
  std::size_t i = 0, spec = 0;
  if (i < p.size() && p[i] == '\\') spec = ++i;
  if (i < p.size() && p[i] == '\\') spec = ++i;
  for (; i < p.size(); ++i) {
    if (p[i] == '\\') {
      spec = i;
    } else if (p[i] == ':') {
      spec = ++i;
      if (i < p.size() && p[i] == '\\') ++spec;
      if (i >= p.size()) break;
    }
  }
  if (spec < p.size()) p.resize(spec);
}

}  // namespace
}  // namespace fake

namespace os {

bool full_path(const char16_t* name, std::u16string& out) {
  const auto& s = fake::state();
  if (s.full_path_fails || name == nullptr || *name == u'\0') return false;
  std::u16string p(name);
  for (auto& c : p) {
    if (c == u'/') c = u'\\';
  }
  if (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\') {
    out = p;  // a UNC name is taken as it stands
    return true;
  }
  out = fake::normalize(fake::absolute_of(p, s.current_directory));
  out.append(s.full_path_overcount, u'\0');
  return true;
}

void remove_file_spec(std::u16string& path) { fake::remove_spec(path); }

std::string remove_file_spec_ansi(const std::string& path) {
  std::string p = path.substr(0, 259);
  fake::remove_spec(p);
  return p;
}

std::string combine_path_ansi(const std::string& dir, const char* file) {
  std::string f = file ? file : "";
  std::string out;
  // A file name with its own drive or a leading backslash replaces the directory instead of being
  // joined to it.
  if (dir.empty() || fake::has_drive(f) || (!f.empty() && f[0] == '\\')) {
    out = f.empty() ? dir : f;
  } else {
    out = dir;
    if (!f.empty()) out += (out.back() == '\\' ? "" : "\\") + f;
  }
  return out.size() < 260 ? out : std::string();
}

}  // namespace os
