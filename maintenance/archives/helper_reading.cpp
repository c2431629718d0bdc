#include "maintenance/archives/helper_reading.h"

#include <algorithm>

#include "maintenance/archives/listed_dates.h"
#include "maintenance/archives/lsar_listing.h"
#include "maintenance/archives/member_survey.h"

namespace {

using Outcome = ArchiveContents::Outcome;

// lsar's pattern for the members whose name ends in FILE_ID.DIZ, in any case and in any
// directory; member_survey.h then tells which of them is one.
constexpr const char* kFileIdDizPattern = "*[Ff][Ii][Ll][Ee]_[Ii][Dd].[Dd][Ii][Zz]";

// The zone that lsar (of GNUstep, which reads no TZ) prints its times in, whatever the
// machine's zone: UTC has no summer time, so a wall clock comes out as it was stored.
constexpr const char* kHelperZone = "GNUSTEP_TZ=UTC";

/// The first line a helper wrote on its standard error, for a message.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string helper_failure(const char* helper, const HelperRun& run, const ArchiveTools& tools) {
  std::string reason =
      std::string(helper) + ": " + (run.end == HelperRun::End::timed_out ? took_longer_than(tools.time) : run.failure());
  const std::string said = first_line(run.err);
  if (!said.empty()) reason += ", \"" + said + "\"";
  return reason;
}

/// The limits of a helper run that must end by `deadline`.
HelperLimits limits_until(const ArchiveTools& tools, Deadline deadline) {
  HelperLimits limits = tools.limits;
  limits.time = std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now()));
  return limits;
}

HelperRun run_on(const std::string& program, std::vector<std::string> arguments, const ArchiveTools& tools, int fd,
                 Deadline deadline) {
  return run_helper(program, arguments, limits_until(tools, deadline), fd, {kHelperZone});
}

}  // namespace

ArchiveTools ArchiveTools::from_path() {
  ArchiveTools tools;
  tools.lsar = find_in_path("lsar");
  tools.unar = find_in_path("unar");
  tools.unzip = find_in_path("unzip");
  return tools;
}

ArchiveTools ArchiveTools::for_this_program() {
  ArchiveTools tools = from_path();
  tools.reader_program = "/proc/self/exe";
  return tools;
}

namespace {

/// What a listing says of the archive when it says it is none or damaged; nullopt
/// when it is a listing of an archive.
std::optional<ArchiveContents> listing_failure(const HelperRun& listed, const LsarListing& listing,
                                               const ArchiveTools& tools) {
  ArchiveContents contents;
  if (!listing.recognised) {
    // lsar knows no format of it; a listing that failed otherwise says why.
    if (listed.end != HelperRun::End::exited) {
      contents.outcome = Outcome::broken_archive;
      contents.reason = helper_failure("lsar", listed, tools);
    }
    return contents;
  }
  if (listing.error != 0 || (listed.end != HelperRun::End::output_cut && !listing.complete)) {
    contents.outcome = Outcome::broken_archive;
    contents.reason = "damaged, lsar error " + std::to_string(listing.error);
    return contents;
  }
  return std::nullopt;
}

/// The FILE_ID.DIZ among the members listed, if one is there.
std::optional<ListedMember> diz_of(const LsarListing& listing) {
  MemberSurvey survey;
  for (const ListedMember& member : listing.members) {
    if (survey.takes_as_diz(member.name, member.regular)) return member;
  }
  return std::nullopt;
}

}  // namespace

ArchiveContents read_with_helpers(const ArchiveTools& tools, int fd, bool want_date, Deadline deadline) {
  ArchiveContents contents;
  std::optional<ListedMember> diz;
  bool diz_listed = false;
  if (want_date) {
    // Every member, for the newest date and, when the listing is whole, the FILE_ID.DIZ.
    const HelperRun all = run_on(tools.lsar, {"-j", "-nr", kHandedFile}, tools, fd, deadline);
    const LsarListing every = parse_lsar_listing(all.out);
    if (std::optional<ArchiveContents> failed = listing_failure(all, every, tools)) return *failed;
    if (every.complete) {
      MemberSurvey dates;
      for (const ListedMember& member : every.members) {
        if (!member.regular) continue;
        if (std::optional<std::string> date = listed_date(every.format, member)) dates.add_date(member.name, *date);
      }
      contents.newest_date = dates.newest_date();
      diz = diz_of(every);
      diz_listed = true;
    }
  }
  if (!diz_listed) {
    // Only the members named like a FILE_ID.DIZ, so that an archive of many members
    // still has its FILE_ID.DIZ listed within the output cap; a listing of every member
    // cut at the cap tells no date.
    const HelperRun listed =
        run_on(tools.lsar, {"-j", "-nr", kHandedFile, kFileIdDizPattern}, tools, fd, deadline);
    const LsarListing listing = parse_lsar_listing(listed.out);
    if (std::optional<ArchiveContents> failed = listing_failure(listed, listing, tools)) return *failed;
    diz = diz_of(listing);
  }
  if (!diz) {
    contents.outcome = Outcome::none;
    return contents;
  }
  const HelperRun unpacked =
      run_on(tools.unar, {"-o", "-", "-q", "-nr", "-i", kHandedFile, std::to_string(diz->index)}, tools, fd, deadline);
  const bool cut = unpacked.end == HelperRun::End::output_cut;
  if (!unpacked.succeeded() && !cut) {
    contents.outcome = Outcome::member_unusable;
    contents.reason = helper_failure("unar", unpacked, tools);
  } else if (!cut && diz->size && static_cast<long long>(unpacked.out.size()) != *diz->size) {
    // unar ends well when a member that it unpacks to its output fails to unpack.
    contents.outcome = Outcome::member_unusable;
    contents.reason = "unar: unpacked " + std::to_string(unpacked.out.size()) + " of its " +
                      std::to_string(*diz->size) + " bytes";
  } else {
    set_description(contents, unpacked.out, cut);
  }
  return contents;
}

std::optional<ArchiveContents> unpack_with_unzip(const ArchiveTools& tools, int fd, const std::string& member,
                                                 std::int64_t size, Deadline deadline) {
  if (tools.unzip.empty() || member.empty() || member.front() == '-' ||
      member.find_first_of("*?[]\\") != std::string::npos) {
    return std::nullopt;
  }
  const HelperRun unpacked = run_on(tools.unzip, {"-p", "-qq", kHandedFile, member}, tools, fd, deadline);
  const bool cut = unpacked.end == HelperRun::End::output_cut;
  if (!unpacked.succeeded() && !cut) return std::nullopt;
  // What came must be that member alone: a second one of the name would come too.
  const auto cap = static_cast<std::int64_t>(tools.limits.output_bytes);
  if (cut ? size <= cap : static_cast<std::int64_t>(unpacked.out.size()) != size) return std::nullopt;
  ArchiveContents contents;
  set_description(contents, unpacked.out, cut);
  return contents;
}
