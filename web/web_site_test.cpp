/*
 * Runs the web site maker against a temporary directory and checks the pages, search scripts and
 * console text it leaves there. A test sets settings_, opens a site with begin(), feeds it files
 * through the AreaPart objects of its walk consumer, calls finish() and then reads www back. An
 * AreaPart takes its files in order, may deliver them in several pieces, and gets end() before its
 * last deliver(). Clock, time zone and areas are fixed, so the expected HTML can be compared as
 * literal text. Inode numbers tell a page that was kept from one that was made again.
 */
#include "web/web_site.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace web {
namespace {

using test_files::entries_of;
using test_files::read_file;
using test_files::TempDir;

// The name and the description end up in different places: the description is the area's heading
// on the pages ("Utilities"), while the name ("AREA1") appears only through placeholders in links
// and templates.
AreaRecord make_area(std::int32_t number, const std::string& description) {
  AreaRecord area;
  area.number = number;
  area.name = "AREA" + std::to_string(number);
  area.description = description;
  return area;
}

// The packed date is in DOS form, with years counted from 1980: 15, 7 and 3 give 1995-07-03, the
// date the new files' page is expected to show. The upload time is one day before the run at
// 1798000000, so it reads 2026-12-21 23:26 (EST). Being new does not follow from that time here;
// the flag passed to AreaPart::file() decides it.
FileBlockValues make_file(std::string_view name, std::int64_t size) {
  return FileBlockValues{.name = name, .packed_date = (15u << 9) | (7u << 5) | 3u, .downloads = 1,
                         .size = size, .uploader = "Sysop", .description = "A file.",
                         .uploaded = 1798000000 - 86400};
}

// GoogleTest builds this fixture anew for every test, so each starts with an empty www directory,
// default settings and an empty console_. A test that begins several sites shares all three
// between them and has to clear console_ itself before comparing it again.
class WebSiteTest : public testing::Test {
 protected:
  WebSiteTest() {
    dir_.make_dir("www");
    settings_.web_files = dir_ / "www";
    // Area 2 gets no files in walk(), and the ampersand in area 3's description shows whether text
    // is escaped on its way into HTML.
    areas_ = {make_area(1, "Utilities"), make_area(2, "Empty"), make_area(3, "Games & more")};
  }

  /// The run of 2026-12-22 23:26 EST, new since 30 days before.
  static SiteTimes times() {
    SiteTimes times;
    times.listed = 1798000000;
    times.new_cutoff = 1798000000 - 30 * 86400;
    // The zone is spelled out rather than taken from the machine, so the expected -05:00 times
    // hold wherever the tests run.
    times.local_time = [](std::int64_t instant) { return platform::to_local_time(instant, {"EST", 5, "EDT"}); };
    return times;
  }

  // The outcome starts as failed, so a begin() that returns a site without setting it to ok is
  // caught. The check compares both ways: a site must come with ok, no site with failed.
  std::optional<WebSite> begin() {
    StepOutcome outcome = StepOutcome::failed;
    std::optional<WebSite> site = WebSite::begin(settings_, times(), areas_, console_, outcome);
    EXPECT_EQ(outcome, site ? StepOutcome::ok : StepOutcome::failed);
    return site;
  }

  /// The walk, as a walk on threads makes it: area 1 with two files (one of them new),
  /// area 2 with none, area 3 with one, each area's part delivered in order (area 1's
  /// in two pieces).
  void walk(WebSite& site) {
    const FileBlockValues tool = make_file("TOOL.ZIP", 1000);
    const FileBlockValues fresh = make_file("FRESH.ZIP", 24);
    const FileBlockValues game = make_file("GAME.ZIP", 2000);
    // The parts are asked for with elements of the same areas_ list that begin() was given, in
    // that list's order.
    WalkConsumer& consumer = site.walk_consumer();
    std::unique_ptr<AreaPart> first = consumer.part(areas_[0], false);
    first->begin(true);
    first->any_file(false);
    first->file(tool, false);
    // Delivering does not close the part: it goes on taking files, and end() comes only before the
    // last delivery. Both pieces must land on one page, TOOL.ZIP before FRESH.ZIP.
    EXPECT_TRUE(first->deliver());
    first->any_file(true);
    first->file(fresh, true);
    first->end();
    EXPECT_TRUE(first->deliver());
    std::unique_ptr<AreaPart> empty = consumer.part(areas_[1], false);
    empty->begin(false);
    empty->end();
    EXPECT_TRUE(empty->deliver());
    std::unique_ptr<AreaPart> third = consumer.part(areas_[2], false);
    third->begin(true);
    third->any_file(false);
    third->file(game, false);
    third->end();
    EXPECT_TRUE(third->deliver());
  }

  std::string page(const std::string& name) const { return read_file(dir_ / ("www/" + name)); }
  std::set<std::string> pages() const { return entries_of(dir_ / "www"); }

  TempDir dir_;
  RunSettings settings_;
  AreaList areas_;
  std::ostringstream console_;
};

// The stale names follow the site's own pattern for area pages, so they go even for area 9, which
// is not in the list. style.css does not follow it and must survive.
TEST_F(WebSiteTest, WritesAPagePerAreaWithFilesAndRemovesStaleOnes) {
  dir_.make_file("www/area-2.html", "area 2 had files once");
  dir_.make_file("www/area-9.html", "so did area 9");
  dir_.make_file("www/style.css", "the operator's own");
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  walk(*site);
  EXPECT_EQ(site->finish(console_), StepOutcome::ok);
  EXPECT_EQ(console_.str(), "get Webpages for " + settings_.web_files + "\n");
  EXPECT_EQ(pages(), (std::set<std::string>{"area-1.html", "area-3.html", "index.html", "new.html", "search.html",
                                            "search-area-1.js", "search-area-3.js", "style.css"}));

  const std::string index = page("index.html");
  // The two cells are the area's files and its new files: TOOL.ZIP and FRESH.ZIP make 2, of which
  // only FRESH.ZIP was flagged new. The Sum row adds area 3's one old file, giving 3 and 1.
  EXPECT_NE(index.find("<a href=\"area-1.html\">Utilities</a></th><td>2</td><td>1</td>"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"area-3.html\">Games &amp; more</a>"), std::string::npos);
  EXPECT_EQ(index.find("area-2.html"), std::string::npos);
  EXPECT_NE(index.find("<th scope=\"row\">Sum</th><td>3</td><td>1</td>"), std::string::npos);
  EXPECT_NE(index.find("New files</a>: 1 file, 24 B, new since <time datetime=\"2026-11-22T23:26-05:00\">"
                       "2026-11-22 23:26 (EST)</time>."),
            std::string::npos);
  EXPECT_NE(index.find("Listed <time datetime=\"2026-12-22T23:26-05:00\">Tuesday, 2026-12-22, 23:26 (EST)</time>"),
            std::string::npos);

  const std::string utilities = page("area-1.html");
  EXPECT_NE(utilities.find("<tr id=\"f-TOOL.ZIP\"><th scope=\"row\">TOOL.ZIP</th>"), std::string::npos);
  // The sizes 1000 and 24 add up to 1024 bytes, which is exactly 1.0 KB.
  EXPECT_NE(utilities.find("<p>2 files, 1.0 KB (1 new); the newest uploaded <time datetime=\"2026-12-21T23:26-05:00\">"
                           "2026-12-21 23:26 (EST)</time>.</p>"),
            std::string::npos);
  EXPECT_NE(utilities.find("<td>Sysop</td></tr>\n<tr id=\"f-FRESH.ZIP\"><th scope=\"row\">FRESH.ZIP "
                           "<span class=\"new\">new</span></th><td>A file."),
            std::string::npos);
  // The run's time is on the index and the new files' page only.
  EXPECT_EQ(utilities.find("Listed"), std::string::npos);
  EXPECT_EQ(page("search.html").find("Listed"), std::string::npos);
  // The doubled backslash means the script holds the four characters \x01 between the names, not
  // the control byte itself. Both descriptions are "A file.", yet only "file" is listed; the
  // single letter is left out.
  EXPECT_EQ(page("search-area-1.js"), "addIndex(\"area-1.html\",0,\"TOOL.ZIP\\x01FRESH.ZIP\",\"file 00\");\n");
  const std::string news = page("new.html");
  EXPECT_NE(news.find("<tr id=\"n0-f-FRESH.ZIP\"><th scope=\"row\">FRESH.ZIP</th><td>A file.</td><td>1995-07-03</td>"
                      "<td><time datetime=\"2026-12-21T23:26-05:00\">2026-12-21 23:26 (EST)</time></td>"),
            std::string::npos);
  EXPECT_EQ(news.find("TOOL.ZIP"), std::string::npos);
  EXPECT_NE(news.find("new since <time datetime=\"2026-11-22T23:26-05:00\">"), std::string::npos);
}

// Pages of at most WEBPAGEFILES files, with their pagers; the new files' pages too,
// an area's group going on across a page's end; pages an area no longer has removed.
TEST_F(WebSiteTest, BigAreasInPagesAndTheNewFilesToo) {
  // With two files a page, the five files of area 1 fill three pages (2, 2 and 1). The four new
  // ones, F1, F3, F5 and G1, fill two, so page 4 of the area and page 5 of the new files are left
  // over from before and must go.
  settings_.web_page_files = "2";
  dir_.make_file("www/area-1-4.html", "the area had four pages once");
  dir_.make_file("www/search-area-1-4.js", "and their indexes");
  dir_.make_file("www/new-5.html", "so did the new files");
  dir_.make_file("www/area-1-4.html.orig", "the operator's own");
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  std::vector<std::string> names;
  for (int i = 1; i <= 5; ++i) names.push_back("F" + std::to_string(i) + ".ZIP");
  std::unique_ptr<AreaPart> first = site->walk_consumer().part(areas_[0], false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // These parts get neither begin() nor any_file(), unlike those in walk(), and the pages must
    // come out complete all the same.
    first->file(make_file(names[i], 10), i % 2 == 0);  // F1, F3 and F5 new
    if (i == 2) {
      EXPECT_TRUE(first->deliver());  // in two pieces
    }
  }
  first->end();
  EXPECT_TRUE(first->deliver());
  std::unique_ptr<AreaPart> empty = site->walk_consumer().part(areas_[1], false);
  empty->end();
  EXPECT_TRUE(empty->deliver());
  std::unique_ptr<AreaPart> third = site->walk_consumer().part(areas_[2], false);
  third->file(make_file("G1.ZIP", 20), true);
  third->end();
  EXPECT_TRUE(third->deliver());
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);

  EXPECT_EQ(pages(), (std::set<std::string>{"area-1.html", "area-1-2.html", "area-1-3.html", "area-3.html",
                                            "area-1-4.html.orig", "index.html", "new.html", "new-2.html",
                                            "search.html", "search-area-1.js", "search-area-1-2.js",
                                            "search-area-1-3.js", "search-area-3.js"}));
  // Collects the row ids of a page in order. The opening text it looks for is 8 characters long,
  // so the id runs from there to the next quote: a row for F1.ZIP on an area page gives
  // "f-F1.ZIP".
  const auto rows_of = [](const std::string& text) {
    std::vector<std::string> ids;
    for (std::size_t at = text.find("<tr id=\""); at != std::string::npos; at = text.find("<tr id=\"", at + 1)) {
      ids.push_back(text.substr(at + 8, text.find('"', at + 8) - at - 8));
    }
    return ids;
  };
  EXPECT_EQ(rows_of(page("area-1.html")), (std::vector<std::string>{"f-F1.ZIP", "f-F2.ZIP"}));
  EXPECT_EQ(rows_of(page("area-1-2.html")), (std::vector<std::string>{"f-F3.ZIP", "f-F4.ZIP"}));
  EXPECT_EQ(rows_of(page("area-1-3.html")), (std::vector<std::string>{"f-F5.ZIP"}));
  EXPECT_NE(page("area-1-2.html").find("<title>Utilities, page 2</title>"), std::string::npos);
  EXPECT_NE(page("area-1-2.html").find("<a href=\"area-1.html\" rel=\"prev\">Previous</a> "
                                       "<span>page 2 of 3</span> "
                                       "<a href=\"area-1-3.html\" rel=\"next\">Next</a>"),
            std::string::npos);
  EXPECT_EQ(page("area-3.html").find("class=\"pager\""), std::string::npos);  // one page: no pager
  // Each search script belongs to one page of the area, not to the whole area, so the third one
  // names area-1-3.html and lists only F5.ZIP.
  EXPECT_EQ(page("search-area-1-3.js"), "addIndex(\"area-1-3.html\",0,\"F5.ZIP\",\"file 0\");\n");

  // new.html: F1 and F3; new-2.html: F5 and G1, each area a group of its own.
  EXPECT_EQ(rows_of(page("new.html")), (std::vector<std::string>{"n0-f-F1.ZIP", "n0-f-F3.ZIP"}));
  // The number after the n is the area's position in areas_, not its own number: G1.ZIP is in the
  // area numbered 3, at position 2. The prefix keeps ids apart when two areas on one page have a
  // file of the same name.
  EXPECT_EQ(rows_of(page("new-2.html")), (std::vector<std::string>{"n0-f-F5.ZIP", "n2-f-G1.ZIP"}));
  EXPECT_NE(page("new-2.html").find("<h2><a href=\"area-1.html\">Utilities (continued)</a></h2>"), std::string::npos);
  EXPECT_NE(page("new-2.html").find("<h2><a href=\"area-3.html\">Games &amp; more</a></h2>"), std::string::npos);
  EXPECT_NE(page("new-2.html").find("<span>page 2 of 2</span>"), std::string::npos);
  // The total covers all new files and not just this page's two: F1, F3 and F5 at 10 bytes each
  // plus G1 at 20 make 50.
  EXPECT_NE(page("new.html").find("<p>4 files, 50 B</p>"), std::string::npos);
  EXPECT_NE(page("index.html").find("Utilities</a></th><td>5</td><td>3</td>"), std::string::npos);
}

// Many new files' pages, made side by side: every new file is on exactly one of them,
// in the walk's order, each page with its pager and each area's group going on where
// a page ends, whether an area's rows come in one piece or in many (long rows) and
// whatever is delivered when; a run with the same files writes none of them again,
// also when they are made while the run goes on.
TEST_F(WebSiteTest, ManyNewFilesPagesEachFileOnOne) {
  // Three files a page put 65 new files on 22 pages: 21 full ones hold 63, and the last holds 2.
  settings_.web_page_files = "3";
  std::vector<std::string> names;
  std::vector<std::string> descriptions;
  for (int i = 0; i < 65; ++i) {
    names.push_back((i < 40 ? "U" : "G") + std::to_string(i) + ".ZIP");
    // Descriptions of 5000 and 10 characters take turns, so rows differ widely in length. The
    // letter changes from one file to the next, so a description that slips to a neighbouring row
    // is noticed.
    descriptions.push_back(std::string(i % 2 == 0 ? 5000 : 10, static_cast<char>('a' + i % 26)));
  }
  // The first run makes the pages of the whole in finish(), the second once it is told
  // that the walk is complete, on a thread of their own.
  const auto run = [&](bool told_complete) {
    std::optional<WebSite> site = begin();
    ASSERT_TRUE(site);
    // Feeds one area the files from "from" up to but not including "to", all flagged new, and
    // delivers after every deliver_every files. Whatever is left goes out with the delivery after
    // end().
    const auto area_of = [&](std::size_t area, int from, int to, int deliver_every) {
      std::unique_ptr<AreaPart> part = site->walk_consumer().part(areas_[area], false);
      part->begin(true);
      for (int i = from; i < to; ++i) {
        FileBlockValues file = make_file(names[static_cast<std::size_t>(i)], 10);
        file.description = descriptions[static_cast<std::size_t>(i)];
        part->file(file, true);
        if ((i - from) % deliver_every == deliver_every - 1) {
          EXPECT_TRUE(part->deliver());
        }
      }
      part->end();
      EXPECT_TRUE(part->deliver());
    };
    // Area 1 is delivered after 7, 14, 21, 28 and 35 files, with the last 5 after end(). The equal
    // bounds make the second area empty. The third has 25 files and never reaches 100, so it comes
    // in one piece.
    area_of(0, 0, 40, 7);
    area_of(1, 40, 40, 1);
    area_of(2, 40, 65, 100);
    // This has to come after the last part's delivery, since it says that no more files will
    // follow.
    if (told_complete) site->walk_consumer().walk_complete();
    ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  };
  run(false);
  // The pager text checked in the loop has the same 22 written out, so a change in the number of
  // files or the page size has to touch both.
  const std::size_t count = 22;
  std::vector<std::string> seen;
  for (std::size_t k = 1; k <= count; ++k) {
    const std::string name = k == 1 ? "new.html" : "new-" + std::to_string(k) + ".html";
    const std::string text = page(name);
    EXPECT_NE(text.find("<span>page " + std::to_string(k) + " of 22</span>"), std::string::npos) << name;
    for (std::size_t at = text.find("<tr id=\"n"); at != std::string::npos; at = text.find("<tr id=\"n", at + 1)) {
      // A row id reads like n0-f-U0.ZIP, so the file's name starts two characters after the
      // position of "f-" and ends at the next quote.
      const std::size_t begin = text.find("f-", at) + 2;
      seen.push_back(text.substr(begin, text.find('"', begin) - begin));
      // The names seen so far give the position in the walk, so this also checks the order: the
      // fifth row found must carry the fifth description. The name is in a th cell, which makes
      // the first td of the row the description.
      const std::string& description = descriptions[seen.size() - 1];
      EXPECT_EQ(text.compare(text.find("<td>", at) + 4, description.size(), description), 0) << seen.back();
    }
  }
  EXPECT_EQ(seen, names);
  EXPECT_EQ(pages().count("new-23.html"), 0u);
  // Thirteen pages hold files 0 to 38, so page 14 has U39, G40 and G41: the end of one area's
  // group and the start of the next.
  EXPECT_NE(page("new-14.html").find("<h2><a href=\"area-1.html\">Utilities (continued)</a></h2>"), std::string::npos);
  EXPECT_NE(page("new-14.html").find("<h2><a href=\"area-3.html\">Games &amp; more</a></h2>"), std::string::npos);

  struct stat before {};
  ASSERT_EQ(stat((dir_ / "www/new-9.html").c_str(), &before), 0);
  run(true);
  struct stat after {};
  ASSERT_EQ(stat((dir_ / "www/new-9.html").c_str(), &after), 0);
  // times() returns the same instants for both runs, so the page's text does not change. An equal
  // inode then shows that the file was left in place rather than replaced by a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// WEBLINK gives each name its link, WEBTITLE each page the board's name.
TEST_F(WebSiteTest, DownloadLinksAndTheBoardsName) {
  // Traced for the first file, {B} gives AREA1, {P} gives dos/new, {F} gives the name with the
  // space as %20 and the # as %23, and {A} gives 1. The doubled brace stands for a single one and
  // the closing brace after y stays as it is. The & becomes &amp; because the address is written
  // into HTML.
  settings_.web_link = "https://bbs.example.org/{B}/{P}/{F}?from={A}&x={{y}";
  settings_.web_title = "The <Example> Board";
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  EXPECT_TRUE(site->needs_directories());
  std::unique_ptr<AreaPart> part = site->walk_consumer().part(areas_[0], false);
  FileBlockValues deep = make_file("MY GAME#1.ZIP", 10);
  deep.directory = "dos/new";
  part->file(deep, false);
  // This file has no directory. Its link must read AREA1/TOP.ZIP, so the slash after an empty {P}
  // is dropped as well and no double slash appears.
  part->file(make_file("TOP.ZIP", 10), true);
  part->end();
  EXPECT_TRUE(part->deliver());
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  const std::string utilities = page("area-1.html");
  EXPECT_NE(utilities.find("<a href=\"https://bbs.example.org/AREA1/dos/new/MY%20GAME%231.ZIP?from=1&amp;x={y}\">"
                           "MY GAME#1.ZIP</a></th>"),
            std::string::npos);
  EXPECT_NE(utilities.find("<a href=\"https://bbs.example.org/AREA1/TOP.ZIP?from=1&amp;x={y}\">TOP.ZIP</a> "
                           "<span class=\"new\">new</span>"),
            std::string::npos);
  EXPECT_NE(page("new.html").find("<a href=\"https://bbs.example.org/AREA1/TOP.ZIP?from=1&amp;x={y}\">TOP.ZIP</a></th>"),
            std::string::npos);
  for (const char* name : {"index.html", "area-1.html", "new.html", "search.html"}) {
    EXPECT_NE(page(name).find("\u2013 The &lt;Example&gt; Board</title>"), std::string::npos) << name;
    EXPECT_NE(page(name).find("<h1><span class=\"board\">The &lt;Example&gt; Board</span> "), std::string::npos) << name;
  }
  settings_.web_link = "/{A}/{F}";
  // The link no longer contains {P}, so directories are not needed; with it, the first site asked
  // for them.
  EXPECT_FALSE(begin()->needs_directories());
}

// An area whose state is that of its pages in place keeps them unwritten; one whose
// pages or indexes are not all in place, or whose files changed, has them made again.
TEST_F(WebSiteTest, AnAreaInItsStateKeepsItsPages) {
  // Only the first area gets a part, and finish() must still succeed for the areas that were never
  // delivered. The lambda returns nothing because the ASSERT macros can be used only in functions
  // returning void.
  const auto run = [this](const char* description) {
    std::optional<WebSite> site = begin();
    ASSERT_TRUE(site);
    FileBlockValues tool = make_file("TOOL.ZIP", 1000);
    tool.description = description;
    std::unique_ptr<AreaPart> part = site->walk_consumer().part(areas_[0], false);
    part->file(tool, false);
    part->end();
    EXPECT_TRUE(part->deliver());
    ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  };
  // A missing file gives 0, so comparing with 0 further down checks that the script exists again.
  const auto inode = [this](const char* name) {
    struct stat info {};
    return stat((dir_ / "www/" + name).c_str(), &info) == 0 ? info.st_ino : 0;
  };
  run("A file.");
  const auto first = inode("area-1.html");
  const auto script = inode("search-area-1.js");
  ASSERT_NE(page("area-1.html").find("<!-- state "), std::string::npos);
  run("A file.");
  EXPECT_EQ(inode("area-1.html"), first);
  EXPECT_EQ(inode("search-area-1.js"), script);
  // The page in place is not what it would be, but its state says it is: it stays.
  dir_.make_file("www/area-1.html", page("area-1.html").replace(page("area-1.html").find("TOOL.ZIP"), 4, "FOOL"));
  // Read again after the edit, because writing the file may itself have changed the inode. The
  // comparison that follows must be about the run alone.
  const auto edited = inode("area-1.html");
  run("A file.");
  EXPECT_EQ(inode("area-1.html"), edited);
  EXPECT_NE(page("area-1.html").find("FOOL.ZIP"), std::string::npos);
  // Without its index the area is made again, and its page is the one it would be.
  std::filesystem::remove(dir_ / "www/search-area-1.js");
  run("A file.");
  EXPECT_NE(inode("search-area-1.js"), 0u);
  EXPECT_NE(page("area-1.html").find(">TOOL.ZIP</th>"), std::string::npos);
  const auto remade = inode("area-1.html");
  // Name and size stay the same here, so the description alone must be enough to change the area's
  // state.
  run("A changed file.");
  EXPECT_NE(inode("area-1.html"), remade);
  EXPECT_NE(page("area-1.html").find("A changed file."), std::string::npos);
}

// Whatever an area page shows that changes makes the page again: a description, a file
// that enters or leaves the new files' window, WEBLINK, WEBPAGEFILES, WEBTITLE; with
// nothing changed it stays.
TEST_F(WebSiteTest, EveryChangeThatAPageShowsMakesItAgain) {
  struct Run {
    std::string description = "A file.";
    bool newer = false;
    std::string link;
    std::string page_files;
    std::string title;
  };
  // One setting or file property that differs from a default Run, with the text that proves the
  // change reached the page. The entry with no such text is the control: two equal runs must leave
  // the page alone.
  struct Case {
    const char* what;
    Run changed;
    const char* shown;  // in area-1.html after the change; empty: the page stays
  };
  // Lets a case name only the field it changes and leaves the others at their defaults. The
  // parameter is generic because each lambda passed in has a type of its own.
  const auto with = [](auto change) {
    Run run;
    change(run);
    return run;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, ""},
      {"a description", with([](Run& r) { r.description = "A changed file."; }), "A changed file."},
      {"a file enters the new files' window", with([](Run& r) { r.newer = true; }), "<span class=\"new\">new</span>"},
      {"WEBLINK", with([](Run& r) { r.link = "https://bbs.example.org/{F}"; }),
       "href=\"https://bbs.example.org/TOOL.ZIP\""},
      {"WEBPAGEFILES", with([](Run& r) { r.page_files = "1"; }), "<span>page 1 of 2</span>"},
      {"WEBTITLE", with([](Run& r) { r.title = "The Board"; }), "The Board</title>"},
  };
  const auto run = [this](const Run& r) {
    settings_.web_link = r.link;
    settings_.web_page_files = r.page_files;
    settings_.web_title = r.title;
    std::optional<WebSite> site = begin();
    ASSERT_TRUE(site);
    FileBlockValues tool = make_file("TOOL.ZIP", 1000);
    tool.description = r.description;
    std::unique_ptr<AreaPart> part = site->walk_consumer().part(areas_[0], false);
    part->file(tool, r.newer);
    // The second file is there for the WEBPAGEFILES case: with a limit of 1 it pushes the area
    // onto two pages, which gives the expected "page 1 of 2".
    part->file(make_file("OTHER.ZIP", 10), false);
    part->end();
    EXPECT_TRUE(part->deliver());
    ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  };
  const auto inode = [this] {
    struct stat info {};
    return stat((dir_ / "www/area-1.html").c_str(), &info) == 0 ? info.st_ino : 0;
  };
  for (const Case& c : cases) {
    for (const bool back : {false, true}) {  // and back again: a file that leaves the window, say
      SCOPED_TRACE(std::string(c.what) + (back ? ", back" : ""));
      // The first run puts the starting page in place and the second makes the switch. Forward
      // goes from the default to the changed run, and back goes the other way, so the page must be
      // made again in both directions.
      run(back ? c.changed : Run{});
      const auto before = inode();
      run(back ? Run{} : c.changed);
      const std::string shown = c.shown;
      if (shown.empty()) {
        EXPECT_EQ(inode(), before);
      } else {
        EXPECT_NE(inode(), before);
        // Going forward the text must appear; going back it must be gone again. The one comparison
        // covers both.
        EXPECT_EQ(page("area-1.html").find(shown) != std::string::npos, !back);
      }
    }
  }
}

TEST_F(WebSiteTest, ASiteThatIsNotFinishedLeavesThePreviousOne) {
  dir_.make_file("www/index.html", "the previous index");
  {
    std::optional<WebSite> site = begin();
    ASSERT_TRUE(site);
    walk(*site);
  }
  EXPECT_EQ(pages(), (std::set<std::string>{"index.html"}));
  EXPECT_EQ(page("index.html"), "the previous index");
}

TEST_F(WebSiteTest, FailuresAreReportedAndChangeNothing) {
  // Kept aside because the first block points settings_.web_files at a missing directory, and the
  // later blocks need the real one again.
  const std::string www = settings_.web_files;
  {
    settings_.web_files = dir_ / "missing";
    EXPECT_FALSE(begin());
    EXPECT_EQ(console_.str(), "get Webpages for " + settings_.web_files + "\ncan't open web directory : " +
                                  settings_.web_files + "\n");
  }
  {
    console_.str("");
    settings_.web_files = www;
    settings_.web_code_page = "UTF-16";
    EXPECT_FALSE(begin());
    EXPECT_EQ(console_.str(), "get Webpages for " + www + "\nunknown code page in WEBCODEPAGE : UTF-16\n");
    // Reset so that the following blocks get past the code page check and fail, or succeed, for
    // their own reason.
    settings_.web_code_page.clear();
  }
  {
    console_.str("");
    dir_.make_file("www/index.html", "the previous index");
    // begin() still succeeds with this directory in the way; the clash shows only in finish(). The
    // previous index must then be unchanged although nothing blocked its own name: one page that
    // cannot be replaced holds back the whole set.
    dir_.make_dir("www/new.html");  // not a page that a site may replace
    std::optional<WebSite> site = begin();
    ASSERT_TRUE(site);
    walk(*site);
    EXPECT_EQ(site->finish(console_), StepOutcome::failed);
    EXPECT_EQ(console_.str(), "get Webpages for " + www + "\ncan't replace web pages in " + www +
                                  " : a page's name is not a regular file\n");
    site.reset();
    EXPECT_EQ(pages(), (std::set<std::string>{"index.html", "new.html"}));
    EXPECT_EQ(page("index.html"), "the previous index");
  }
  {
    // WEBLINK that cannot make a file's address, WEBPAGEFILES that is no number of at
    // least 1: stopped before anything is written.
    const struct {
      const char* link;
      const char* page_files;
      std::string message;
    } cases[] = {
        {"https://bbs.example.org/files/{A}/", "", "no {F} in WEBLINK : https://bbs.example.org/files/{A}/"},
        {"", "0", "WEBPAGEFILES is not a number of at least 1 : 0"},
        {"", "TEN", "WEBPAGEFILES is not a number of at least 1 : TEN"},
    };
    for (const auto& c : cases) {
      console_.str("");
      settings_.web_link = c.link;
      settings_.web_page_files = c.page_files;
      EXPECT_FALSE(begin());
      EXPECT_EQ(console_.str(), "get Webpages for " + www + "\n" + c.message + "\n");
    }
    EXPECT_EQ(pages(), (std::set<std::string>{"index.html", "new.html"}));
  }
}

TEST_F(WebSiteTest, TheOperatorsTopAndBottomWithTheirPlaceholders) {
  // These placeholders have no closing brace and are filled to fixed widths: {A to 5 characters
  // and {D to 9, both aligned right, {B to 25 and {C to 56, both aligned left. The padding counts
  // characters before escaping: "Games & more" has 12 and gets 44 spaces, although &amp; makes it
  // longer in the page.
  dir_.make_file("top.html", "<div class=\"top\">{A|{C|{D</div>\n");
  dir_.make_file("bottom.html", "<div>{B: {D files</div>\n");
  settings_.web_header = dir_ / "top.html";
  settings_.web_footer = dir_ / "bottom.html";
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  walk(*site);
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  const std::string games = page("area-3.html");
  const std::string navigation =
      "<nav><a href=\"index.html\">File areas</a> <a href=\"new.html\">New files</a> <a href=\"search.html\">Search</a></nav>\n";
  // Without its placeholder the navigation comes after the operator's top.
  EXPECT_NE(games.find("<body>\n<div class=\"top\">    3|Games &amp; more" + std::string(44, ' ') + "|        0</div>\n" +
                       navigation + "<main>"),
            std::string::npos);
  // The same {D that gave 0 in the top gives 1 here, area 3 having one file.
  EXPECT_NE(games.find("</main>\n<div>AREA3" + std::string(20, ' ') + ":         1 files</div>\n<script>"),
            std::string::npos);
  // The operator's top takes the place of the built-in header instead of being added to it.
  EXPECT_EQ(games.find("<header>"), std::string::npos);

  // With it, where it stands; {{N is a brace and an N.
  dir_.make_file("top.html", "<header>{{N {A}<div>{n}</div></header>\n");
  console_.str("");
  std::optional<WebSite> placed = begin();
  ASSERT_TRUE(placed);
  walk(*placed);
  ASSERT_EQ(placed->finish(console_), StepOutcome::ok);
  // The brace after {A is ordinary text and stays, as in "3}", while the one after {n belongs to
  // the placeholder and disappears with it. The navigation brings its own line break, so the
  // closing div starts a new line.
  EXPECT_NE(page("area-3.html").find("<body>\n<header>{N     3}<div>" + navigation + "</div></header>\n<main>"),
            std::string::npos);

  // A template that cannot be read is named, and the built-in top and bottom stand in.
  settings_.web_header = dir_ / "gone.html";
  console_.str("");
  std::optional<WebSite> again = begin();
  ASSERT_TRUE(again);
  // An unreadable template is reported but does not stop begin(). The "get Webpages for" line is
  // absent because a begin() that succeeds has not written it yet; one that fails has, as the
  // tests of failures show.
  EXPECT_EQ(console_.str(), "\ncan`t open file " + settings_.web_header);
}

TEST_F(WebSiteTest, AFileWithoutDescriptionShowsTheNodescText) {
  settings_.no_desc = "No description <yet>";
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  FileBlockValues bare = make_file("BARE.ZIP", 1);
  // The substitute text is the operator's own, so it has to be escaped like a description, on the
  // area's page as well as on the new files' page.
  bare.description = "";
  std::unique_ptr<AreaPart> part = site->walk_consumer().part(areas_[0], true);
  part->begin(true);
  part->any_file(true);
  part->file(bare, true);
  part->end();
  EXPECT_TRUE(part->deliver());
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  EXPECT_NE(page("area-1.html").find("BARE.ZIP <span class=\"new\">new</span></th><td>No description &lt;yet&gt;</td>"),
            std::string::npos);
  EXPECT_NE(page("new.html").find("BARE.ZIP</th><td>No description &lt;yet&gt;</td>"), std::string::npos);
}

TEST_F(WebSiteTest, TwoAreasOfOneNumberShareOnePage) {
  // walk() now delivers parts for two areas that both lead to area-1.html. There must be one page
  // and one search script under that name, none for number 3, and the first area's files must be
  // on the page.
  areas_[2].number = 1;
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  walk(*site);
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  EXPECT_EQ(pages(), (std::set<std::string>{"area-1.html", "index.html", "new.html", "search.html", "search-area-1.js"}));
  EXPECT_NE(page("area-1.html").find("TOOL.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace web
