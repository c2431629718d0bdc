#pragma once
// A set of file names compared ignoring ASCII case, as a description file names the
// files of its directory: "file_id.diz" and "FILE_ID.DIZ" are the same file.
#include <string>
#include <string_view>
#include <unordered_set>

class CaseFoldedNames {
 public:
  void add(std::string_view name);
  bool contains(std::string_view name) const;
  bool empty() const { return folded_.empty(); }

 private:
  std::unordered_set<std::string> folded_;
};
