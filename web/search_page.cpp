/*
 * Makes the search page from two halves: fixed markup with empty places for the results, and a
 * script that fills them in the browser. The script starts with a table of the pages, written
 * here, and loads one index script for each. An index hands over its pieces through
 * window.addIndex; when it has ended, arrive moves it from building to loaded and search stores
 * the matching rows in hits. Typing runs search again over what is loaded, and show redraws from
 * hits, so results appear before the last index is in. The element ids and the column order of the
 * table tie the halves together.
 */
#include "web/search_page.h"

#include "web/script_text.h"
#include "web/search_index.h"
#include "web/search_words.h"

namespace web {
namespace {

// The script after the list of pages. Its word rule is that of search_words.cpp and its
// anchors those of row_anchor.cpp; its reading of an index is search_index.h's format.
// At most four indexes load at once; each is searched for what has been typed as it
// comes, and the results are shown in the order of the pages and their rows.
constexpr std::string_view kSearchScript = R"JS(  var LAST = "0123456789ABCDEFGHIJKLMNOPQRSTUV", MORE = "WXYZabcdefghijklmnopqrstuvwxyz_$";
  var MAX_WORD = 32, SHOWN = 100, AT_ONCE = 4;
  var digit = {}, byName = {};
  for (var d = 0; d < 32; d++) { digit[LAST.charCodeAt(d)] = d; digit[MORE.charCodeAt(d)] = 32 + d; }
  for (var p = 0; p < pages.length; p++) byName[pages[p][0]] = p;
  var form = document.getElementById("search-form");
  var box = document.getElementById("q");
  var status = document.getElementById("search-status");
  var list = document.getElementById("results");
  var more = document.getElementById("more-results");
  document.getElementById("no-script").hidden = true;
  form.hidden = false;

  function isWord(c) {
    if (c < 0x80) return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
    if (c < 0xC0 || c === 0xD7 || c === 0xF7) return false;
    if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xE000 && c <= 0xF8FF)) return false;
    return c !== 0xFFFD;
  }
  function fold(c) {
    if (c >= 65 && c <= 90) return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c !== 0xD7) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c !== 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
  }
  function wordsOf(text) {
    var found = [], word = "", length = 0;
    function end() { if (length >= 2 && found.indexOf(word) < 0) found.push(word); word = ""; length = 0; }
    for (var i = 0; i < text.length; ) {
      var c = text.codePointAt(i);
      i += c > 0xFFFF ? 2 : 1;
      if (!isWord(c)) { end(); continue; }
      if (length++ < MAX_WORD) word += String.fromCodePoint(fold(c));
    }
    end();
    return found;
  }
  function anchorsOf(names) {
    var given = {}, anchors = [], encoder = new TextEncoder();
    for (var n = 0; n < names.length; n++) {
      var bytes = encoder.encode(names[n]), anchor = "f-";
      for (var b = 0; b < bytes.length; b++) {
        var c = bytes[b];
        if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 45 || c === 46) {
          anchor += String.fromCharCode(c);
        } else {
          anchor += "_" + (c < 16 ? "0" : "") + c.toString(16).toUpperCase();
        }
      }
      given[anchor] = (given[anchor] || 0) + 1;
      anchors.push(given[anchor] > 1 ? anchor + "~" + given[anchor] : anchor);
    }
    return anchors;
  }
  function decode(codes, mark, first) {
    var value = 0, row = first - 1;
    for (var i = 0; i < codes.length; i++) {
      var v = digit[codes.charCodeAt(i)];
      if (v >= 32) { value = value * 32 + v - 32; continue; }
      row += value * 32 + v + 1;
      mark[row] = 1;
      value = 0;
    }
  }

  var building = new Array(pages.length), loaded = new Array(pages.length), hits = new Array(pages.length);
  var arrived = 0, missing = 0, next = 0, loading = 0;
  var query = [], shown = SHOWN, timer = 0;

  // A piece of a page's index; the page is searched once its script has ended.
  window.addIndex = function (name, first, names, words) {
    var at = byName[name];
    if (at === undefined || loaded[at]) return;
    var index = building[at] || (building[at] = { names: [], pieces: [], nameWords: null, anchors: null });
    var entries = words ? words.split("|") : [], piece = { first: first, words: [], rows: [] };
    for (var e = 0; e < entries.length; e++) {
      var blank = entries[e].indexOf(" ");
      piece.words.push(entries[e].slice(0, blank));
      piece.rows.push(entries[e].slice(blank + 1));
    }
    index.pieces.push(piece);
    Array.prototype.push.apply(index.names, names.split("\x01"));
  };
  function load() {
    while (loading < AT_ONCE && next < pages.length) {
      var script = document.createElement("script");
      script.src = "search-" + pages[next][0].replace(/\.html$/, "") + ".js";
      script.onload = arrive.bind(null, script, next, true);
      script.onerror = arrive.bind(null, script, next, false);
      next++;
      loading++;
      document.head.appendChild(script);
    }
  }
  function arrive(script, at, read) {
    loading--;
    script.remove();
    if (read && building[at]) {
      loaded[at] = building[at];
      building[at] = null;
      arrived++;
      search(at);
    } else {
      missing++;
    }
    load();
    schedule();
  }
  function search(at) {
    var index = loaded[at];
    hits[at] = null;
    if (!index || !query.length) return;
    if (!index.nameWords) index.nameWords = index.names.map(wordsOf);
    var found = null, count = index.names.length;
    for (var q = 0; q < query.length && (found === null || found.length); q++) {
      var mark = new Uint8Array(count), word = query[q];
      for (var n = 0; n < count; n++) {
        var own = index.nameWords[n];
        for (var k = 0; k < own.length; k++) if (own[k].lastIndexOf(word, 0) === 0) { mark[n] = 1; break; }
      }
      for (var p = 0; p < index.pieces.length; p++) {
        var piece = index.pieces[p];
        for (var i = 0; i < piece.words.length; i++) {
          if (piece.words[i].lastIndexOf(word, 0) === 0) decode(piece.rows[i], mark, piece.first);
        }
      }
      if (found === null) {
        found = [];
        for (var row = 0; row < count; row++) if (mark[row]) found.push(row);
      } else {
        found = found.filter(function (one) { return mark[one]; });
      }
    }
    hits[at] = found;
  }
  function item(at, row) {
    var index = loaded[at];
    if (!index.anchors) index.anchors = anchorsOf(index.names);
    var entry = document.createElement("li"), link = document.createElement("a"), where = document.createElement("span");
    link.href = pages[at][0] + "#" + index.anchors[row];
    link.textContent = index.names[row];
    where.className = "where";
    where.textContent = pages[at][1] + (pages[at][3] > 1 ? ", page " + pages[at][2] : "");
    entry.appendChild(link);
    entry.appendChild(document.createTextNode(" "));
    entry.appendChild(where);
    return entry;
  }
  function schedule() { if (!timer) timer = setTimeout(show, 30); }
  function show() {
    timer = 0;
    list.textContent = "";
    var read = arrived + missing < pages.length ? "; " + arrived + " of " + pages.length + " pages searched so far" : "";
    if (missing) read += "; the index of " + missing + (missing === 1 ? " page" : " pages") + " could not be read";
    if (!query.length) {
      status.textContent = box.value.trim() ? "Type two letters or digits of a word at least" + read + "." : "";
      more.hidden = true;
      return;
    }
    var total = 0, listed = 0, results = document.createDocumentFragment();
    for (var at = 0; at < pages.length; at++) {
      var rows = hits[at];
      if (!rows) continue;
      total += rows.length;
      for (var k = 0; k < rows.length && listed < shown; k++, listed++) results.appendChild(item(at, rows[k]));
    }
    list.appendChild(results);
    status.textContent = (total === 0 ? "No file found" : total === 1 ? "1 file found" : total + " files found") + read + ".";
    more.hidden = listed >= total;
  }
  function update() {
    query = wordsOf(box.value);
    shown = SHOWN;
    for (var at = 0; at < pages.length; at++) search(at);
    show();
    var asked = box.value.trim();
    try { history.replaceState(null, "", asked ? "?q=" + encodeURIComponent(asked) : location.pathname); } catch (e) {}
  }
  box.addEventListener("input", update);
  form.addEventListener("submit", function (event) { event.preventDefault(); update(); });
  more.addEventListener("click", function () { shown += SHOWN; show(); });
  var asked = new URLSearchParams(location.search).get("q");
  if (asked) box.value = asked;
  update();
  load();
})();
)JS";

}  // namespace

// Writes both states of the page at once: the notice is visible and the form hidden, and the
// script swaps them as soon as it runs. A browser without scripts therefore keeps the notice and
// the area links and never shows a form that could not answer. The script looks its elements up
// once, while it runs, so it has to stand after this markup in the page.
void append_search_content(std::string& out, std::string_view area_links) {
  // The ids no-script, search-form, q, search-status, results and more-results are looked up by
  // kSearchScript; renaming one here alone makes getElementById return null, and the script stops
  // with an error at its first use. The input's name is q as well, the parameter that the script
  // reads from the address at the start and writes back after each change. The form's submit event
  // is cancelled by the script, so Enter searches again without loading the page anew. The status
  // line and the list start empty because show writes both.
  out += "<p id=\"no-script\">The search needs JavaScript, which does not run for this page here: "
         "the files are on the pages of the areas below.</p>\n"
         "<form id=\"search-form\" role=\"search\" action=\"search.html\" hidden><label for=\"q\">Search for</label> "
         "<input id=\"q\" name=\"q\" type=\"search\" autocomplete=\"off\"> <button type=\"submit\">Search</button></form>\n"
         "<p id=\"search-status\" role=\"status\"></p>\n<ol id=\"results\"></ol>\n"
         "<p><button type=\"button\" id=\"more-results\" hidden>More results</button></p>\n<h2>Areas</h2>\n";
  // Goes in unescaped, so the caller must hand over finished HTML with its titles already escaped.
  // It stands under the heading that ends the markup above, which also serves readers whose
  // browser runs no script.
  out += area_links;
}

// The order of `pages` is the order of the results: an index may arrive at any time, but its rows
// are kept under its page's position and show walks the positions in turn. The names must differ,
// since byName keeps one position for a name; with a repeated one the pieces go to the last entry
// of that name, and an earlier entry is counted as an index that could not be read.
std::string search_script(const std::vector<SearchablePage>& pages) {
  // Opens a function that kSearchScript closes, which keeps the script's variables out of the
  // global scope; addIndex alone is put on window, as the index scripts run outside this function.
  // The "use strict" directive takes effect only as the function's first statement, so nothing may
  // go before it.
  std::string out = "(function () {\n  \"use strict\";\n  var pages = [";
  bool first = true;
  for (const SearchablePage& page : pages) {
    // The comma goes before each entry but the first, so the table ends without one. An entry
    // reads ["area-3-2.html", "Games", 2, 5].
    out += first ? "\n    [\"" : ",\n    [\"";
    first = false;
    // The script uses the name in three ways: as the link's target, as the key that an index
    // passes to addIndex, and for the index's own address, where area-3-2.html becomes
    // search-area-3-2.js. All three must agree with the names under which the site writes its
    // files.
    append_script_utf8(out, page.name);
    out += "\", \"";
    // Already escaped for a script's string by the caller; escaping it again would show the
    // escapes in the results. The script sets it as textContent, so it needs no HTML escaping.
    out += page.title_script;
    // The page's number and the area's page count, as plain numbers. The script adds the number
    // only where the count is above 1: page 2 of 5 shows as "Games, page 2", page 1 of 1 as
    // "Games".
    out += "\", " + std::to_string(page.page) + ", " + std::to_string(page.pages) + "]";
  }
  // Without pages the table is an empty array: no index is loaded, and a search answers "No file
  // found."
  out += "\n  ];\n";
  // Its decode reads a word's rows as gaps in base 32: a character of MORE carries a number on,
  // one of LAST ends it. In a piece whose first row is 0, "0X5" marks row 0; then X gives 1 and 5
  // ends the number at 1 * 32 + 5 = 37, and the next row is 37 + 1 further on, row 38.
  out += kSearchScript;
  return out;
}

}  // namespace web
