#pragma once
// One list as a consumer of the walk of the base (area_walk.h). For each listed area
// its part counts the area's files that belong to the list and writes the area
// header, one block per file and the area footer, in the area list's order. A part
// of a walk on one reader writes through into the list at once; a part read on a
// reader's thread is recorded and replayed into the list when its area is delivered.
//
// Which of the walk's files a list takes: the list of the walk's cut-off takes every
// listable file, and an area has files when its listing stands on one (its header
// then comes first, also when every file is refused). The list of the walk's second
// cut-off (the new-files list made in the all-files list's walk) takes the files that
// the library finds newer, and an area has files once one of them is newer, listable
// or not; its header goes before that file.
//
// The counts of each area go into the consumer's own storage as its part is
// delivered, never into the area records, which the reader threads read meanwhile;
// list_ending.h stores them there once the walk is complete.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "config/area_list.h"
#include "config/run_settings.h"
#include "core/byte_total.h"
#include "lists/area_walk.h"
#include "lists/list_output.h"
#include "lists/list_template.h"

struct AreaCounts {
  std::int32_t files = 0;
  ByteTotal bytes;
};

enum class ListFiles {
  of_the_cutoff,  // every listable file of the walk's cut-off
  newer_only,     // only those newer than the walk's second cut-off
};

class ListConsumer final : public WalkConsumer {
 public:
  /// The list of `areas` (the walk's area list) into `out`, its descriptions in
  /// `layout` and an empty one as `no_desc`. A list `joined_to` another stops when
  /// that one stops.
  ListConsumer(const AreaList& areas, const ListTemplates& templates, std::string_view no_desc, DescLayout layout,
               ListFiles files, DirectOutput& out, const ListConsumer* joined_to = nullptr);

  std::unique_ptr<AreaPart> part(const AreaRecord& area, bool alone) override;
  bool stopped() const override;
  /// The list's output has failed: nothing more is written.
  void stop() { stopped_.store(true, std::memory_order_relaxed); }

  /// Each area's counts in this list, by the area's place in the area list: those of
  /// every listed area once the walk is complete, 0 for the others.
  const std::vector<AreaCounts>& counts() const { return counts_; }

 private:
  friend class ListPart;
  friend class DirectPart;
  friend class RecordedPart;

  const AreaList& areas_;
  const ListTemplates& templates_;
  std::string_view no_desc_;
  DescLayout layout_;
  ListFiles files_;
  DirectOutput& out_;
  const ListConsumer* joined_to_;
  RecordingBuffers buffers_;
  std::atomic<bool> stopped_{false};
  std::vector<AreaCounts> counts_;
};
