#include "web/web_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace web {
namespace {

using test_files::entries_of;
using test_files::read_file;
using test_files::TempDir;

AreaRecord make_area(std::int32_t number, const std::string& description) {
  AreaRecord area;
  area.number = number;
  area.name = "AREA" + std::to_string(number);
  area.description = description;
  return area;
}

FileBlockValues make_file(std::string_view name, std::int64_t size) {
  return FileBlockValues{.name = name, .packed_date = (15u << 9) | (7u << 5) | 3u, .downloads = 1,
                         .size = size, .uploader = "Sysop", .description = "A file."};
}

class WebSiteTest : public testing::Test {
 protected:
  WebSiteTest() {
    dir_.make_dir("www");
    settings_.web_files = dir_ / "www";
    areas_ = {make_area(1, "Utilities"), make_area(2, "Empty"), make_area(3, "Games & more")};
    listed_.year = 2026;
    listed_.zone_name = "EST";
  }

  std::optional<WebSite> begin() {
    StepOutcome outcome = StepOutcome::failed;
    std::optional<WebSite> site = WebSite::begin(settings_, listed_, areas_, console_, outcome);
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
    WalkConsumer& consumer = site.walk_consumer();
    std::unique_ptr<AreaPart> first = consumer.part(areas_[0], false);
    first->begin(true);
    first->any_file(false);
    first->file(tool, false);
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
  platform::LocalTime listed_;
  std::ostringstream console_;
};

TEST_F(WebSiteTest, WritesAPagePerAreaWithFilesAndRemovesStaleOnes) {
  dir_.make_file("www/area-2.html", "area 2 had files once");
  dir_.make_file("www/area-9.html", "so did area 9");
  dir_.make_file("www/style.css", "the operator's own");
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  walk(*site);
  EXPECT_EQ(site->finish(console_), StepOutcome::ok);
  EXPECT_EQ(console_.str(), "get Webpages for " + settings_.web_files + "\n");
  EXPECT_EQ(pages(), (std::set<std::string>{"area-1.html", "area-3.html", "index.html", "new.html", "style.css"}));

  const std::string index = page("index.html");
  EXPECT_NE(index.find("<a href=\"area-1.html\">Utilities</a></th><td>2</td>"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"area-3.html\">Games &amp; more</a>"), std::string::npos);
  EXPECT_EQ(index.find("area-2.html"), std::string::npos);
  EXPECT_NE(index.find("<th scope=\"row\">Sum</th><td>3</td>"), std::string::npos);
  EXPECT_NE(index.find("New files</a>: 1 file, 24 B."), std::string::npos);

  EXPECT_NE(page("area-1.html").find("TOOL.ZIP"), std::string::npos);
  EXPECT_NE(page("area-1.html").find("<p>2 files, 1.0 KB</p>"), std::string::npos);
  EXPECT_NE(page("area-1.html").find("<td>Sysop</td></tr>\n<tr><th scope=\"row\">FRESH.ZIP</th><td>A file."),
            std::string::npos);
  const std::string news = page("new.html");
  EXPECT_NE(news.find("FRESH.ZIP"), std::string::npos);
  EXPECT_EQ(news.find("TOOL.ZIP"), std::string::npos);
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
    settings_.web_code_page.clear();
  }
  {
    console_.str("");
    dir_.make_file("www/index.html", "the previous index");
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
}

TEST_F(WebSiteTest, TheOperatorsTopAndBottomWithTheirPlaceholders) {
  dir_.make_file("top.html", "<div class=\"top\">{A|{C|{D</div>\n");
  dir_.make_file("bottom.html", "<div>{B: {D files</div>\n");
  settings_.web_header = dir_ / "top.html";
  settings_.web_footer = dir_ / "bottom.html";
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  walk(*site);
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  const std::string games = page("area-3.html");
  EXPECT_NE(games.find("<body>\n<div class=\"top\">    3|Games &amp; more" + std::string(44, ' ') + "|        0</div>\n<main>"),
            std::string::npos);
  EXPECT_NE(games.find("</main>\n<div>AREA3" + std::string(20, ' ') + ":         1 files</div>\n<script>"),
            std::string::npos);
  EXPECT_EQ(games.find("<nav>"), std::string::npos);

  // A template that cannot be read is named, and the built-in top and bottom stand in.
  settings_.web_header = dir_ / "gone.html";
  console_.str("");
  std::optional<WebSite> again = begin();
  ASSERT_TRUE(again);
  EXPECT_EQ(console_.str(), "\ncan`t open file " + settings_.web_header);
}

TEST_F(WebSiteTest, AFileWithoutDescriptionShowsTheNodescText) {
  settings_.no_desc = "No description <yet>";
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  FileBlockValues bare = make_file("BARE.ZIP", 1);
  bare.description = "";
  std::unique_ptr<AreaPart> part = site->walk_consumer().part(areas_[0], true);
  part->begin(true);
  part->any_file(true);
  part->file(bare, true);
  part->end();
  EXPECT_TRUE(part->deliver());
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  EXPECT_NE(page("area-1.html").find("BARE.ZIP</th><td>No description &lt;yet&gt;</td>"), std::string::npos);
  EXPECT_NE(page("new.html").find("BARE.ZIP</th><td>No description &lt;yet&gt;</td>"), std::string::npos);
}

TEST_F(WebSiteTest, TwoAreasOfOneNumberShareOnePage) {
  areas_[2].number = 1;
  std::optional<WebSite> site = begin();
  ASSERT_TRUE(site);
  walk(*site);
  ASSERT_EQ(site->finish(console_), StepOutcome::ok);
  EXPECT_EQ(pages(), (std::set<std::string>{"area-1.html", "index.html", "new.html"}));
  EXPECT_NE(page("area-1.html").find("TOOL.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace web
