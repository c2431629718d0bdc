#include "lists/list_part.h"


/// What the two kinds of part share: which files belong to the list, what is written
/// for them, and the area's counts.
class ListPart : public AreaPart {
 public:
  void begin(bool has_files) override {
    if (list_.files_ == ListFiles::of_the_cutoff) start(has_files);
  }

  void any_file(bool newer) override {
    if (list_.files_ == ListFiles::newer_only && newer && !has_files_) start(true);
  }

  void file(const FileBlockValues& values, bool newer) override {
    if (list_.stopped() || (list_.files_ == ListFiles::newer_only && !newer)) return;
    ++counts_.files;
    counts_.bytes.add(values.size);
    output().block(values, list_.no_desc_, list_.layout_);
    check();
  }

  void end() override {
    if (list_.stopped()) return;
    ended_ = true;
    if (has_files_) list_.templates_.area_footer.write(output(), state());
    check();
  }

 protected:
  ListPart(ListConsumer& list, const AreaRecord& area)
      : list_(list), area_(area), index_(static_cast<std::size_t>(&area - list.areas_.data())) {}

  /// Where the part writes.
  virtual ListOutput& output() = 0;

  /// On delivery: the area's counts, once it is complete.
  void keep_counts() {
    if (ended_) list_.counts_[index_] = counts_;
  }

  ListConsumer& list_;

 private:
  void start(bool has_files) {
    if (list_.stopped()) return;
    has_files_ = has_files;
    if (has_files_) list_.templates_.area_header.write(output(), state());
  }

  void check() {
    if (output().failed()) list_.stop();  // only an output that writes through answers now
  }

  /// What the area header and footer show: the area, and its counts so far.
  ListState state() const {
    ListState state;
    state.current_area = &area_;
    state.totals.area_files = counts_.files;
    state.totals.area_bytes = counts_.bytes;
    return state;
  }

  const AreaRecord& area_;
  std::size_t index_;  // of the area in the area list
  AreaCounts counts_;
  bool has_files_ = false;
  bool ended_ = false;
};

/// A part of a walk on one reader, on the calling thread: written through at once.
class DirectPart final : public ListPart {
 public:
  DirectPart(ListConsumer& list, const AreaRecord& area) : ListPart(list, area) {}

  std::size_t held() const override { return 0; }

  bool deliver() override {
    if (list_.stopped()) return false;
    keep_counts();
    return true;
  }

 private:
  ListOutput& output() override { return list_.out_; }
};

/// A part read on a reader's thread: recorded, and replayed into the list on delivery.
class RecordedPart final : public ListPart {
 public:
  RecordedPart(ListConsumer& list, const AreaRecord& area) : ListPart(list, area), recorded_(list.buffers_) {}

  std::size_t held() const override { return recorded_.size(); }

  bool deliver() override {
    if (list_.stopped()) return false;
    if (!recorded_.replay(list_.out_)) {
      list_.stop();
      return false;
    }
    keep_counts();
    return true;
  }

 private:
  ListOutput& output() override { return recorded_; }

  RecordedOutput recorded_;
};

ListConsumer::ListConsumer(const AreaList& areas, const ListTemplates& templates, std::string_view no_desc,
                           DescLayout layout, ListFiles files, DirectOutput& out, const ListConsumer* joined_to)
    : areas_(areas), templates_(templates), no_desc_(no_desc), layout_(layout), files_(files), out_(out),
      joined_to_(joined_to), counts_(areas.size()) {}

std::unique_ptr<AreaPart> ListConsumer::part(const AreaRecord& area, bool alone) {
  if (alone) return std::make_unique<DirectPart>(*this, area);
  return std::make_unique<RecordedPart>(*this, area);
}

bool ListConsumer::stopped() const {
  return stopped_.load(std::memory_order_relaxed) || (joined_to_ != nullptr && joined_to_->stopped());
}
