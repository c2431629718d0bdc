#pragma once
// What the members of an archive, taken in the archive's order, tell the import, the
// same whichever reader lists them:
//   - the FILE_ID.DIZ: a regular member whose last name part is FILE_ID.DIZ in any
//     case; of several, the one nearest the archive's root (fewest directories above
//     it), the first of those in the archive's order;
//   - the newest date: the latest date of a regular member, 'YYYY-MM-DD', leaving out
//     the descriptions that a board or a collector adds to an archive long after its
//     files were made: members whose last name part is FILE_ID.DIZ or DESC.SDI (in any
//     case, at any depth). An archive whose regular members are all such descriptions
//     takes the latest of theirs.
#include <optional>
#include <string>
#include <string_view>

class MemberSurvey {
 public:
  /// Whether the member `name` is a FILE_ID.DIZ nearer the root than every one before
  /// it: the one to read now. `regular` says it is a file (no directory, no link).
  bool prefers(std::string_view name, bool regular);
  /// The date of the regular member `name`.
  void add_date(std::string_view name, std::string_view date);

  /// A FILE_ID.DIZ at the root has been seen: no later member is preferred.
  bool has_root_diz() const { return best_depth_ == 0; }
  bool has_diz() const { return best_depth_ >= 0; }
  /// The newest date of the members that are no description, else of the descriptions.
  const std::optional<std::string>& newest_date() const {
    return newest_file_date_ ? newest_file_date_ : newest_description_date_;
  }

 private:
  int best_depth_ = -1;
  std::optional<std::string> newest_file_date_;
  std::optional<std::string> newest_description_date_;
};

/// The number of directories above a member, or -1 when it is no FILE_ID.DIZ.
int file_id_diz_depth(std::string_view path);

/// Whether the member `path` is a description added to the archive: its last name part
/// is FILE_ID.DIZ or DESC.SDI, in any case.
bool is_added_description(std::string_view path);
