#include "maintenance/archives/helper_reading.h"

#include <filesystem>

#include "maintenance/archives/lsar_listing.h"
#include "maintenance/archives/member_survey.h"

namespace {

using Outcome = ArchiveContents::Outcome;

// lsar's pattern for the members whose name ends in FILE_ID.DIZ, in any case and in any
// directory; member_survey.h then tells which of them is one.
constexpr const char* kFileIdDizPattern = "*[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]";

/// The first line a helper wrote on its standard error, for a message.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string helper_failure(const char* helper, const HelperRun& run) {
  std::string reason = std::string(helper) + ": " + run.failure();
  const std::string said = first_line(run.err);
  if (!said.empty()) reason += ", \"" + said + "\"";
  return reason;
}

/// A helper reads the path from its own directory: it gets the path in full, which
/// also keeps a name beginning with '-' from looking like an option.
std::string absolute_path(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(path, failed);
  return failed ? path : full.string();
}

}  // namespace

ArchiveTools ArchiveTools::from_path() {
  ArchiveTools tools;
  tools.lsar = find_in_path("lsar");
  tools.unar = find_in_path("unar");
  tools.unzip = find_in_path("unzip");
  return tools;
}

ArchiveContents read_with_helpers(const ArchiveTools& tools, const std::string& path, bool want_date) {
  ArchiveContents contents;
  const std::string full_path = absolute_path(path);
  // First only the members named like a FILE_ID.DIZ, so that an archive of many members
  // still has its FILE_ID.DIZ listed within the output cap.
  const HelperRun listed = run_helper(tools.lsar, {"-j", "-nr", full_path, kFileIdDizPattern}, tools.limits);
  const LsarListing listing = parse_lsar_listing(listed.out);
  if (!listing.recognised) {
    // lsar knows no format of it; a listing that failed otherwise says why.
    if (listed.end != HelperRun::End::exited) {
      contents.outcome = Outcome::broken_archive;
      contents.reason = helper_failure("lsar", listed);
    }
    return contents;
  }
  if (listing.error != 0 || (listed.end != HelperRun::End::output_cut && !listing.complete)) {
    contents.outcome = Outcome::broken_archive;
    contents.reason = "damaged, lsar error " + std::to_string(listing.error);
    return contents;
  }
  MemberSurvey survey;
  std::optional<std::size_t> diz_index;
  for (const ListedMember& member : listing.members) {
    if (survey.prefers(member.name, member.regular)) diz_index = member.index;
  }

  if (want_date) {
    // Then every member, for the newest date; a listing cut at the cap does not tell it.
    const HelperRun all = run_helper(tools.lsar, {"-j", "-nr", full_path}, tools.limits);
    const LsarListing every = parse_lsar_listing(all.out);
    if (every.complete && every.error == 0) {
      MemberSurvey dates;
      for (const ListedMember& member : every.members) {
        if (member.regular && member.date) dates.add_date(*member.date);
      }
      contents.newest_date = dates.newest_date();
    }
  }
  if (!diz_index) {
    contents.outcome = Outcome::none;
    return contents;
  }
  const HelperRun unpacked =
      run_helper(tools.unar, {"-o", "-", "-q", "-nr", "-i", full_path, std::to_string(*diz_index)}, tools.limits);
  if (unpacked.succeeded() || unpacked.end == HelperRun::End::output_cut) {
    set_description(contents, unpacked.out, unpacked.end == HelperRun::End::output_cut);
  } else {
    contents.outcome = Outcome::member_unusable;
    contents.reason = helper_failure("unar", unpacked);
  }
  return contents;
}

std::optional<ArchiveContents> unpack_with_unzip(const ArchiveTools& tools, const std::string& path,
                                                 const std::string& member) {
  // unzip takes a member's name for a pattern: a name with pattern characters is left to unar.
  if (tools.unzip.empty() || member.find_first_of("*?[\\") != std::string::npos) return std::nullopt;
  const HelperRun unpacked = run_helper(tools.unzip, {"-p", "-qq", absolute_path(path), member}, tools.limits);
  if (!unpacked.succeeded() && unpacked.end != HelperRun::End::output_cut) return std::nullopt;
  ArchiveContents contents;
  set_description(contents, unpacked.out, unpacked.end == HelperRun::End::output_cut);
  return contents;
}
