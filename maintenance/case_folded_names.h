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
  bool empty() const { return names_.empty(); }

 private:
  // Hash and equality that ignore ASCII case, so that a name is looked up as it is.
  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_set<std::string, FoldedHash, FoldedEqual> names_;
};
