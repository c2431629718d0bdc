/*
 * Passes the files of a walk on to one or two observers. A part that runs alone tells each file as
 * it comes; another packs its files into a string and tells them in deliver(). The end of an area
 * is told from deliver() in both cases, since end() only sets a flag. The feed has no stop of its
 * own and follows that of another consumer.
 */
#include "lists/observer_feed.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class ObserverFeed;

// Holds references to the feed and the area, so both must outlive the part.
class ObserverPart final : public AreaPart {
 public:
  ObserverPart(const ObserverFeed& feed, const AreaRecord& area, bool alone) : feed_(feed), area_(area), alone_(alone) {}

  void begin(bool) override;
  void any_file(bool) override {}
  void file(const FileBlockValues& values, bool newer) override;
  void end() override { ended_ = true; }
  std::size_t held() const override { return files_.size(); }
  bool deliver() override;

 private:
  // A file's values as bytes: date, downloads, size, newer, then the three texts,
  // each after its length.
  void keep(const FileBlockValues& values, bool newer);
  void tell(const FileBlockValues& values, bool newer) const;
  void tell_begin() const;
  void tell_end() const;

  const ObserverFeed& feed_;
  const AreaRecord& area_;
  bool alone_;
  bool begun_ = false;   // area_files_begin told
  bool ended_ = false;
  std::string files_;    // kept files, not yet told
};

// Either observer may be null and is then skipped. The consumer followed and the characters behind
// no_desc_ are not copied and must outlive the feed.
class ObserverFeed final : public WalkConsumer {
 public:
  ObserverFeed(ListObserver* listing, ListObserver* newer, const WalkConsumer& follows, std::string_view no_desc)
      : listing_(listing), newer_(newer), follows_(follows), no_desc_(no_desc) {}

  std::unique_ptr<AreaPart> part(const AreaRecord& area, bool alone) override {
    return std::make_unique<ObserverPart>(*this, area, alone);
  }
  bool stopped() const override { return follows_.stopped(); }

 private:
  friend class ObserverPart;
  ListObserver* listing_;
  ListObserver* newer_;
  const WalkConsumer& follows_;
  std::string_view no_desc_;
};

// A part that is not alone leaves begun_ false, and deliver() tells the beginning instead.
void ObserverPart::begin(bool) {
  if (alone_) tell_begin();
  begun_ = alone_;
}

void ObserverPart::tell_begin() const {
  if (feed_.listing_ != nullptr) feed_.listing_->area_files_begin(area_);
  if (feed_.newer_ != nullptr) feed_.newer_->area_files_begin(area_);
}

void ObserverPart::tell_end() const {
  if (feed_.listing_ != nullptr) feed_.listing_->area_files_end(area_);
  if (feed_.newer_ != nullptr) feed_.newer_->area_files_end(area_);
}

void ObserverPart::file(const FileBlockValues& values, bool newer) {
  if (alone_) {
    tell(values, newer);
  } else {
    keep(values, newer);
  }
}

// Works on a copy, as the values are const and no_desc has to be replaced. The listing observer
// gets every file, the other only the newer ones.
void ObserverPart::tell(const FileBlockValues& values, bool newer) const {
  FileBlockValues told = values;
  told.no_desc = feed_.no_desc_;
  if (feed_.listing_ != nullptr) feed_.listing_->file(area_, told);
  if (newer && feed_.newer_ != nullptr) feed_.newer_->file(area_, told);
}

template <typename T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// T must be trivially copyable. The copy by memcpy allows for values that lie unaligned behind a
// text.
template <typename T>
T take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

void put_text(std::string& out, std::string_view text) {
  put(out, text.size());
  out.append(text);
}

// The view points into the kept bytes and holds only until they are cleared, so an observer that
// wants a text for longer must copy it.
std::string_view take_text(const char*& at) {
  const auto size = take<std::size_t>(at);
  const std::string_view text(at, size);
  at += size;
  return text;
}

// The order and the widths must match the reads in deliver(), or every later value is read from
// the wrong place. With an 8-byte size_t, a file with a 5-letter name and two empty texts takes 17
// + 13 + 8 + 8 = 46 bytes.
void ObserverPart::keep(const FileBlockValues& values, bool newer) {
  put(files_, values.packed_date);
  put(files_, values.downloads);
  put(files_, values.size);
  put(files_, newer);
  put_text(files_, values.name);
  put_text(files_, values.uploader);
  put_text(files_, values.description);
}

bool ObserverPart::deliver() {
  // Once the followed consumer has stopped, nothing more is told, not even the end of an area
  // already begun.
  if (feed_.stopped()) return false;
  // Reached also with no files kept, so an empty area still gets its beginning.
  if (!begun_) {
    tell_begin();
    begun_ = true;
  }
  const char* at = files_.data();
  const char* const end = at + files_.size();
  while (at < end) {
    FileBlockValues values;
    values.packed_date = take<std::uint32_t>(at);
    values.downloads = take<std::int32_t>(at);
    values.size = take<std::int64_t>(at);
    const bool newer = take<bool>(at);
    values.name = take_text(at);
    values.uploader = take_text(at);
    values.description = take_text(at);
    tell(values, newer);
  }
  // Clearing the files and the flag below keeps a further delivery from telling anything twice; a
  // delivery before end() tells the files so far and leaves the area open.
  files_.clear();
  if (ended_) {
    tell_end();
    ended_ = false;
  }
  return true;
}

}  // namespace

std::unique_ptr<WalkConsumer> make_observer_feed(ListObserver* listing, ListObserver* newer,
                                                 const WalkConsumer& follows, std::string_view no_desc) {
  return std::make_unique<ObserverFeed>(listing, newer, follows, no_desc);
}
