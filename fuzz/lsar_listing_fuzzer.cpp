// Fuzz target: the reading of lsar's JSON listing, on the input as lsar's output, and
// what a file's first bytes say it is. Checks: the text cut anywhere (as the helpers'
// output cap cuts it) gives the members of the whole text up to the cut, in order and
// equal, never one that the whole text lacks; a member's date, as its format stores
// it or not, is 'YYYY-MM-DD'; and what the first bytes say does not depend on the
// bytes beyond those it reads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "maintenance/archives/archive_signature.h"
#include "maintenance/archives/listed_dates.h"
#include "maintenance/archives/lsar_listing.h"

namespace {

void check_date(const std::optional<std::string>& date) {
  if (!date) return;
  FUZZ_CHECK(date->size() == 10 && (*date)[4] == '-' && (*date)[7] == '-');
}

void check_member(const ListedMember& member) {
  if (!member.modified) return;
  check_date(member.modified->date);
  FUZZ_CHECK(member.modified->hour < 100 && member.modified->minute < 100 && member.modified->second < 100);
  for (const std::string_view format : {"ARJ", "LZH", "Zip", "7-Zip", "ARC"}) check_date(listed_date(format, member));
}

void check_prefix(const LsarListing& whole, std::string_view text) {
  const LsarListing cut = parse_lsar_listing(text);
  FUZZ_CHECK(cut.members.size() <= whole.members.size());
  for (std::size_t i = 0; i < cut.members.size(); ++i) {
    FUZZ_CHECK_TEXT(cut.members[i].name, whole.members[i].name);
    FUZZ_CHECK(cut.members[i].index == whole.members[i].index);
    FUZZ_CHECK(cut.members[i].regular == whole.members[i].regular);
    FUZZ_CHECK(cut.members[i].size == whole.members[i].size);
    FUZZ_CHECK(cut.members[i].modified == whole.members[i].modified);
    FUZZ_CHECK(cut.members[i].arj_os == whole.members[i].arj_os);
    FUZZ_CHECK(cut.members[i].lha_level == whole.members[i].lha_level);
    FUZZ_CHECK(cut.members[i].lha_os == whole.members[i].lha_os);
    FUZZ_CHECK(cut.members[i].zip_dos_time == whole.members[i].zip_dos_time);
  }
  FUZZ_CHECK(!cut.complete || cut.members.size() == whole.members.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const LsarListing whole = parse_lsar_listing(bytes);
  for (const ListedMember& member : whole.members) check_member(member);
  for (const std::size_t cut : {size / 2, size / 3, size - size / 4, size > 0 ? size - 1 : 0}) {
    check_prefix(whole, bytes.substr(0, cut));
  }

  for (const std::string_view name : {"A.ZIP", "a.tar.gz", "PROGRAM.EXE", "CD.ISO", "README.TXT"}) {
    const ArchiveSignature signature = archive_signature(bytes, name);
    FUZZ_CHECK(archive_signature(bytes.substr(0, kSignatureBytes), name) == signature);
  }
  return 0;
}
