#pragma once
// What the members of an archive, taken in the archive's order, tell the import, the
// same whichever reader lists them:
//   - the FILE_ID.DIZ: the first regular member at the archive's root (no directory
//     above it) named FILE_ID.DIZ in any case. One deeper in belongs to what lies
//     there (a program's own, or another file altogether: a signature named so), not
//     to the archive;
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
  /// Whether the member `name` is the archive's FILE_ID.DIZ, the one to read: the first
  /// at the root. `regular` says it is a file (no directory, no link).
  bool takes_as_diz(std::string_view name, bool regular);
  /// The date of the regular member `name`.
  void add_date(std::string_view name, std::string_view date);

  /// The FILE_ID.DIZ has been seen: no later member is taken.
  bool has_diz() const { return has_diz_; }
  /// The newest date of the members that are no description, else of the descriptions.
  const std::optional<std::string>& newest_date() const {
    return newest_file_date_ ? newest_file_date_ : newest_description_date_;
  }

 private:
  bool has_diz_ = false;
  std::optional<std::string> newest_file_date_;
  std::optional<std::string> newest_description_date_;
};

/// The number of directories above a member, or -1 when it is no FILE_ID.DIZ.
int file_id_diz_depth(std::string_view path);

/// Whether the member `path` is a description added to the archive: its last name part
/// is FILE_ID.DIZ or DESC.SDI, in any case.
bool is_added_description(std::string_view path);
