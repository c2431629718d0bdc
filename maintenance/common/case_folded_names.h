#pragma once
// File names compared ignoring ASCII case, as a description file names the files of
// its directory: "file_id.diz" and "FILE_ID.DIZ" are the same name.
//   - Each name is folded (a-z made A-Z, every other byte kept) once, when it is added;
//     the folded bytes are kept one after the other in one block, so that adding costs
//     no allocation of its own.
//   - A look-up folds the name asked for while it hashes and compares it: it needs no
//     copy.
//   - Names are numbered 0, 1, 2, ... in the order in which they are first added; a
//     name added again, in whatever case, keeps its number. Callers index their own
//     tables by these numbers.
//   - A look-up reads one slot of the table and, when the slot's hash tag matches, the
//     name's length and bytes, which lie side by side: the sets of a large directory
//     do not fit in a processor cache, and every other place read would be one more
//     wait for memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CaseFoldedNames {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Room for `names` names before the table grows.
  void reserve(std::size_t names);
  /// The number of `name`, and whether it is new (it then gets number size() - 1).
  std::pair<std::size_t, bool> insert(std::string_view name);
  void add(std::string_view name) { insert(name); }
  /// The number of the name equal to `name` ignoring case; npos when there is none.
  std::size_t find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != npos; }
  /// Starts reading the slot of `name` from memory, for a look-up or insertion a few
  /// names later: a loop over many names asks for the one some steps ahead, and
  /// finds its slot at hand when it gets there.
  void prefetch(std::string_view name) const;
  /// Name number `number` upper-cased; valid until the next insert.
  std::string_view folded(std::size_t number) const { return record_at(records_[number]); }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }

 private:
  /// Open addressing with linear probing; at most half of the slots are taken.
  struct Slot {
    std::uint32_t taken = 0;  ///< 0 for a free slot, else the name's number + 1 (2^32
                              ///< names would not fit in memory)
    std::uint32_t tag = 0;    ///< the high half of the name's hash
    std::size_t record = 0;   ///< where the name lies in folded_
  };
  std::string_view record_at(std::size_t record) const;
  std::size_t slot_of(std::string_view name, std::uint64_t hash) const;
  void grow(std::size_t slots);

  /// Each name as its length (a std::size_t, unaligned) followed by its folded bytes.
  std::string folded_;
  /// By number: where the name lies in folded_.
  std::vector<std::size_t> records_;
  std::vector<Slot> slots_;
};
