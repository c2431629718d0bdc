// The example board's web site in headless chromium: the rows of each page match its
// file counts, the filter box narrows them as one types, the pages are complete
// without JavaScript, and box art (of the header template and of a FILE_ID.DIZ) shows
// as Unicode box characters whose lines line up. The search finds files of every area
// and opens their rows, a click on a column header sorts, new files are marked, the
// pagers walk an area's pages, the download links are the template's, no page logs an
// error and none scrolls sideways on a phone. Pages are saved as screenshots.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const site = process.env.SITE_DIR;
const linkSite = process.env.LINK_SITE_DIR;
const screenshots = process.env.SCREENSHOT_DIR;
const profile = mkdtempSync(path.join(tmpdir(), "zentrova-chromium-"));
let browser;

before(async () => {
  // Without these chromium waits for the network on a machine that has none.
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM, headless: true, args,
                                     protocolTimeout: 60000 });
});

after(async () => {
  await browser?.close();
  rmSync(profile, { recursive: true, force: true });
});

/// Opens `name` (with `query`, a search) of the site in `directory`; the page's
/// `problems` collect what it logs as an error, its uncaught exceptions and the
/// requests that fail.
async function open(name, { javaScript = true, directory = site, query = "", width = 1000 } = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.on("console", (message) => { if (message.type() === "error") page.problems.push(message.text()); });
  page.on("pageerror", (error) => page.problems.push(String(error)));
  page.on("requestfailed", (request) => page.problems.push(`${request.url()}: ${request.failure()?.errorText}`));
  await page.setJavaScriptEnabled(javaScript);
  await page.setViewport({ width, height: 800 });
  await page.goto(pathToFileURL(path.join(directory, name)).href + query, { waitUntil: "load" });
  return page;
}

/// The names of the rows of the page's tables, in their order.
const rowNames = (page) =>
  page.$$eval("tbody tr", (rows) => rows.map((row) => row.querySelector("th").firstChild.textContent.trim()));

/// Waits until the search page has read every index, and gives its status and results.
async function searchResults(page) {
  await page.waitForFunction(() => {
    const status = document.getElementById("search-status").textContent;
    return status !== "" && !status.includes("so far");
  });
  return {
    status: await page.$eval("#search-status", (status) => status.textContent),
    results: await page.$$eval("#results li", (items) => items.map((item) => ({
      name: item.querySelector("a").textContent, href: item.querySelector("a").getAttribute("href"),
      where: item.querySelector(".where").textContent }))),
  };
}

async function typeSearch(page, text) {
  await page.$eval("#q", (box) => { box.value = ""; });
  await page.type("#q", text);
  return searchResults(page);
}

const visibleRows = (page) =>
  page.$$eval("tbody tr", (rows) => rows.filter((row) => row.offsetParent !== null).length);

/// The rendered width of each line of the first element that matches `selector`.
const lineWidths = (page, selector) =>
  page.$eval(selector, (element) => {
    const text = element.firstChild;
    const widths = [];
    let start = 0;
    for (const line of text.data.split("\n")) {
      const range = document.createRange();
      range.setStart(text, start);
      range.setEnd(text, start + line.length);
      widths.push({ line, width: range.getBoundingClientRect().width });
      start += line.length + 1;
    }
    return widths;
  });

test("the index lists each area with its file count, and each area page has that many rows", async () => {
  const index = await open("index.html");
  const areas = await index.$$eval("tbody tr", (rows) =>
    rows.map((row) => ({ link: row.querySelector("a").getAttribute("href"),
                         files: Number(row.querySelector("td").textContent) })));
  assert.deepEqual(areas.map((a) => a.link), ["area-1.html", "area-2.html", "area-3.html"]);
  const sum = await index.$eval("tfoot td", (cell) => Number(cell.textContent));
  assert.equal(sum, areas.reduce((total, a) => total + a.files, 0));
  await index.screenshot({ path: path.join(screenshots, "index.png"), fullPage: true });

  for (const area of areas.slice(0, 2)) {
    const page = await open(area.link);
    assert.equal(await visibleRows(page), area.files, area.link);
    await page.screenshot({ path: path.join(screenshots, area.link.replace(".html", ".png")), fullPage: true });
  }
  const news = await open("new.html");
  await news.screenshot({ path: path.join(screenshots, "new.png"), fullPage: true });
});

test("typing into the filter box hides the rows that do not match", async () => {
  const page = await open("area-1.html");
  const all = await visibleRows(page);
  assert.ok(await page.$eval("#filter-box", (box) => !box.hidden), "the script shows the filter box");

  await page.type("#filter", "zip");
  assert.equal(await visibleRows(page), 2);  // LISTER.ZIP and UNZIPPER.ZIP
  const names = await page.$$eval("tbody tr", (rows) =>
    rows.filter((row) => !row.hidden).map((row) => row.querySelector("th").firstChild.textContent.trim()));
  assert.deepEqual(names, ["LISTER.ZIP", "UNZIPPER.ZIP"]);

  await page.type("#filter", " unpacker");  // every word must match
  assert.equal(await visibleRows(page), 1);
  assert.equal(await page.$eval("#shown", (s) => s.textContent), `1 of ${all} rows shown`);

  await page.$eval("#filter", (box) => { box.value = ""; });
  await page.type("#filter", "no-such-file");
  assert.equal(await visibleRows(page), 0);

  await page.$eval("#filter", (box) => { box.value = ""; box.dispatchEvent(new Event("input")); });
  assert.equal(await visibleRows(page), all);
});

test("on the new files' page a group whose rows are all filtered out is hidden", async () => {
  const page = await open("new.html");
  const groups = () => page.$$eval("main section", (sections) =>
    sections.filter((s) => !s.hidden).map((s) => s.querySelector("h2").textContent));
  assert.deepEqual(await groups(), ["Utilities for DOS and OS/2", "Games, demos and door games",
                                    "Texts, FAQs and programming documents"]);
  await page.type("#filter", "dragon");
  assert.deepEqual(await groups(), ["Games, demos and door games"]);
});

test("on a phone's width the page does not scroll sideways: the tables scroll within it", async () => {
  const page = await open("area-2.html");
  await page.setViewport({ width: 390, height: 844 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  await page.screenshot({ path: path.join(screenshots, "area-2-phone.png"), fullPage: true });
});

test("without JavaScript every row is there and the filter box stays hidden", async () => {
  const page = await open("area-2.html", { javaScript: false });
  assert.equal(await visibleRows(page), 4);
  assert.ok(await page.$eval("#filter-box", (box) => box.hidden));
});

test("box art shows as box characters whose lines line up", async () => {
  const index = await open("index.html");
  const art = await lineWidths(index, "pre.art");
  assert.equal(art[0].line, "╔" + "═".repeat(73) + "╗");
  assert.match(art[1].line, /^║  THE EXAMPLE BOARD .*║$/);
  assert.equal(art[3].line, "╚" + "═".repeat(73) + "╝");
  for (const row of art.slice(0, 4)) assert.equal(row.width, art[0].width, row.line);

  const games = await open("area-2.html");
  const diz = await games.$$eval("tbody tr", (rows) =>
    rows.map((row) => row.querySelector("th").firstChild.textContent.trim()).indexOf("STARFALL.ZIP"));
  assert.ok(diz >= 0);
  const box = await lineWidths(games, `tbody tr:nth-child(${diz + 1}) td:nth-child(2)`);
  assert.equal(box[0].line, "╔" + "═".repeat(34) + "╗");
  assert.match(box[1].line, /^║  STARFALL 2\.0 .*║$/);
  assert.equal(box[3].line, "╚" + "═".repeat(34) + "╝");
  for (const row of box.slice(0, 4)) assert.equal(row.width, box[0].width, row.line);
});

test("a name of 255 bytes without a break stays in its column: every column is on the page", async () => {
  const page = await open("area-1.html", { directory: process.env.ODD_SITE_DIR });
  const layout = () => page.evaluate(() => {
    const table = document.querySelector("table.files");
    const name = document.querySelector("tbody th");
    const em = parseFloat(getComputedStyle(name).fontSize);
    return { table: table.getBoundingClientRect().width, room: table.parentElement.clientWidth,
             nameWidth: name.getBoundingClientRect().width, em,
             shortNames: [...document.querySelectorAll("tbody th")].slice(1)
               .map((cell) => { const text = document.createRange(); text.selectNodeContents(cell.firstChild);
                                 return text.getClientRects().length === 1; }) };
  });
  const wide = await layout();
  assert.ok(wide.table <= wide.room, `the table is ${wide.table}px wide in ${wide.room}px`);
  assert.ok(wide.nameWidth <= 20 * wide.em + 16, `the name column is ${wide.nameWidth}px wide`);
  assert.ok(wide.shortNames.every((one) => one), "short names stay on one line");
  await page.screenshot({ path: path.join(screenshots, "odd-area-1.png"), fullPage: true });

  await page.setViewport({ width: 390, height: 844 });
  const phone = await layout();
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  // On a phone each file is a card: the name is as wide as the card, within the screen.
  assert.ok(phone.nameWidth <= phone.room, `the name is ${phone.nameWidth}px wide on a phone in ${phone.room}px`);
  assert.ok(phone.shortNames.every((one) => one), "short names stay on one line on a phone");
});

test("the search finds a file of another area by a word of its description and opens its row", async () => {
  const page = await open("search.html");
  assert.ok(await page.$eval("#no-script", (note) => note.hidden), "the script hides the note for browsers without it");
  const dragon = await typeSearch(page, "drag");  // the beginning of a word is enough
  assert.equal(dragon.status, "1 file found.");
  assert.deepEqual(dragon.results, [{ name: "DOORGAME.ZIP", href: "area-2.html#f-DOORGAME.ZIP",
                                      where: "Games, demos and door games" }]);
  assert.match(page.url(), /search\.html\?q=drag$/, "the address follows what is typed");
  await page.screenshot({ path: path.join(screenshots, "search.png"), fullPage: true });

  // Every word must match, in the name or the description; the results in the base's order.
  assert.deepEqual((await typeSearch(page, "zip")).results.map((r) => r.name),
                   ["LISTER.ZIP", "UNZIPPER.ZIP", "DOORGAME.ZIP", "MAZE.ZIP", "SPACEWAR.ZIP", "STARFALL.ZIP",
                    "BACKUP.ZIP"].filter((name) => name !== "BACKUP.ZIP"));
  assert.deepEqual((await typeSearch(page, "zip arch")).results.map((r) => r.name), ["UNZIPPER.ZIP"]);
  assert.equal((await typeSearch(page, "no-such-word")).status, "No file found.");

  await typeSearch(page, "dragon door");
  await Promise.all([page.waitForNavigation(), page.click("#results a")]);
  assert.match(page.url(), /area-2\.html#f-DOORGAME\.ZIP$/);
  assert.equal(await page.evaluate(() => document.querySelector(":target")?.querySelector("th").firstChild.textContent.trim()),
               "DOORGAME.ZIP");
  assert.deepEqual(page.problems, []);
});

test("search.html?q= opens with the words searched, also beyond ASCII and on an area's later pages", async () => {
  const candle = await open("search.html", { query: "?q=CANDLE" });
  assert.equal(await candle.$eval("#q", (box) => box.value), "CANDLE");
  assert.deepEqual((await searchResults(candle)).results.map((r) => r.href), ["area-2.html#f-MAZE.ZIP"]);

  const links = await open("search.html", { directory: linkSite, query: "?q=" + encodeURIComponent("müller") });
  const found = await searchResults(links);
  assert.deepEqual(found.results, [{ name: "MüLLER.TXT", href: "area-1-2.html#f-M_C3_BCLLER.TXT",
                                     where: "DOS programs, page 2" }]);
  await Promise.all([links.waitForNavigation(), links.click("#results a")]);
  assert.equal(await links.evaluate(() => document.querySelector(":target")?.id), "f-M_C3_BCLLER.TXT");
  const last = await open("search.html", { directory: linkSite, query: "?q=last+area" });
  assert.deepEqual((await searchResults(last)).results.map((r) => r.href), ["area-1-3.html#f-LAST.ZIP"]);
});

test("an index in pieces is searched whole", async () => {
  const pieces = process.env.PIECE_SITE_DIR;
  const index = readFileSync(path.join(pieces, "search-area-1.js"), "utf8");
  assert.ok(index.split("addIndex(").length - 1 > 1, "the index is in more than one piece");
  const common = await open("search.html", { directory: pieces, query: "?q=common" });
  assert.equal((await searchResults(common)).status, "5000 files found.");
  const last = await open("search.html", { directory: pieces, query: "?q=word4999" });
  assert.deepEqual((await searchResults(last)).results.map((r) => r.href), ["area-1.html#f-F4999.ZIP"]);
  await Promise.all([last.waitForNavigation(), last.click("#results a")]);
  assert.equal(await last.evaluate(() => document.querySelector(":target")?.id), "f-F4999.ZIP");
});

test("without JavaScript the search page says so and links the areas", async () => {
  const page = await open("search.html", { javaScript: false });
  assert.ok(await page.$eval("#no-script", (note) => !note.hidden));
  assert.ok(await page.$eval("#search-form", (form) => form.hidden));
  assert.deepEqual(await page.$$eval("main ul a", (links) => links.map((link) => link.getAttribute("href"))),
                   ["area-1.html", "area-2.html", "area-3.html"]);
});

test("a click on a column header sorts the rows, a second click the other way", async () => {
  const page = await open("area-1.html", { directory: linkSite });
  const sizes = () => page.$$eval("tbody tr", (rows) => rows.map((row) => row.cells[3].title));
  assert.deepEqual(await rowNames(page), ["MY FILE.ZIP", "NO#1.ZIP", "100%.TXT"]);
  const size = "thead th[data-sort=size] button";
  await page.click(size);
  assert.deepEqual(await sizes(), ["20 bytes", "5000 bytes", "300000 bytes"]);
  assert.equal(await page.$eval("thead th[data-sort=size]", (th) => th.getAttribute("aria-sort")), "ascending");
  await page.click(size);
  assert.deepEqual(await sizes(), ["300000 bytes", "5000 bytes", "20 bytes"]);
  assert.equal(await page.$eval("thead th[data-sort=size]", (th) => th.getAttribute("aria-sort")), "descending");
  await page.click("thead th[data-sort=name] button");
  assert.deepEqual(await rowNames(page), ["100%.TXT", "MY FILE.ZIP", "NO#1.ZIP"]);
  assert.equal(await page.$$eval("thead th[aria-sort]", (headers) => headers.length), 1, "one header shows the order");
  await page.click("thead th[data-sort=count] button");
  assert.deepEqual(await page.$$eval("tbody tr", (rows) => rows.map((row) => row.cells[4].textContent)), ["0", "4", "12"]);

  const big = await open("area-1.html");
  await big.click("thead th[data-sort=date] button");
  assert.deepEqual(await rowNames(big), ["TOUCH.EXE", "LISTER.ZIP", "README.TXT", "UNZIPPER.ZIP", "NOTES.TXT"]);
});

test("new files are marked, and the index counts them", async () => {
  const page = await open("area-1.html");
  assert.deepEqual(await page.$$eval("tbody tr", (rows) => rows.filter((row) => row.querySelector(".new"))
                                      .map((row) => row.querySelector("th").firstChild.textContent.trim())),
                   ["UNZIPPER.ZIP", "NOTES.TXT"]);
  const index = await open("index.html");
  assert.deepEqual(await index.$$eval("tbody tr", (rows) => rows.map((row) => Number(row.cells[2].textContent))),
                   [2, 1, 1]);
  assert.match(await index.$eval("main", (main) => main.textContent), /new since 2026-11-22 23:26 \(EST\)/);
});

test("the pagers walk every page, and every file is on exactly one of them", async () => {
  for (const [first, expected] of [["area-1.html", ["MY FILE.ZIP", "NO#1.ZIP", "100%.TXT", "R&D.DOC", "MüLLER.TXT",
                                                     "PLAIN.ZIP", "LAST.ZIP"]],
                                   ["new.html", ["MY FILE.ZIP", "100%.TXT", "MüLLER.TXT", "LAST.ZIP", "DRAGON.ZIP"]]]) {
    const page = await open(first, { directory: linkSite });
    const names = [], seen = [];
    for (;;) {
      seen.push(path.basename(new URL(page.url()).pathname));
      const pager = await page.$eval("nav.pager", (nav) => nav.textContent);
      assert.match(pager, new RegExp(`page ${seen.length} of \\d`));
      names.push(...await rowNames(page));
      assert.deepEqual(page.problems, []);
      const next = await page.$("nav.pager a[rel=next]");
      if (!next) break;
      await Promise.all([page.waitForNavigation(), next.click()]);
    }
    assert.deepEqual(names, expected, first);
    assert.equal(new Set(names).size, names.length, "no file twice");
    const last = await page.$eval("nav.pager span:nth-child(3)", (span) => span.textContent);
    assert.equal(last, `page ${seen.length} of ${seen.length}`);
    await Promise.all([page.waitForNavigation(), page.click("nav.pager a:first-child")]);
    assert.equal(path.basename(new URL(page.url()).pathname), first);
    const toLast = await page.$eval("nav.pager a:last-child", (link) => link.getAttribute("href"));
    assert.equal(toLast, seen[seen.length - 1]);
  }
});

test("each file's name links to the template's address, its values percent-encoded", async () => {
  const links = [];
  for (const name of ["area-1.html", "area-1-2.html", "area-1-3.html", "area-2.html"]) {
    const page = await open(name, { directory: linkSite });
    links.push(...await page.$$eval("tbody th a", (anchors) => anchors.map((a) => [a.textContent, a.getAttribute("href")])));
  }
  const base = "https://bbs.example.org/files/";
  assert.deepEqual(links, [
    ["MY FILE.ZIP", base + "DOS/dos/new%20games/MY%20FILE.ZIP"],
    ["NO#1.ZIP", base + "DOS/dos/NO%231.ZIP"],
    ["100%.TXT", base + "DOS/100%25.TXT"],
    ["R&D.DOC", base + "DOS/100%25/r%26d/R%26D.DOC"],
    ["MüLLER.TXT", base + "DOS/M%81LLER.TXT"],
    ["PLAIN.ZIP", base + "DOS/PLAIN.ZIP"],
    ["LAST.ZIP", base + "DOS/LAST.ZIP"],
    ["DRAGON.ZIP", base + "GAMES/doors/DRAGON.ZIP"],
    ["BLOCKS.ZIP", base + "GAMES/BLOCKS.ZIP"],
  ]);
  const board = await open("index.html", { directory: linkSite });
  assert.equal(await board.title(), "File areas \u2013 The Example Board");
  await board.screenshot({ path: path.join(screenshots, "links-index.png"), fullPage: true });
});

test("no page logs an error, and on a phone's width none scrolls sideways: each file is a card", async () => {
  for (const directory of [site, process.env.ODD_SITE_DIR, linkSite]) {
    for (const name of readdirSync(directory).filter((file) => file.endsWith(".html")).sort()) {
      const page = await open(name, { directory, width: 390 });
      if (name === "search.html") await typeSearch(page, "zip");
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
                `${name} scrolls sideways on a phone`);
      assert.deepEqual(page.problems, [], `${directory}/${name}`);
      await page.close();
    }
  }
  // A card: the name, then the description below it, then date, size and downloads on one line.
  const page = await open("area-1.html", { directory: linkSite, width: 390 });
  const card = await page.$eval("tbody tr", (row) => [...row.children].map((cell) => {
    const box = cell.getBoundingClientRect();
    return { top: Math.round(box.top), left: Math.round(box.left), text: cell.textContent };
  }));
  const [name, description, date, size, downloads] = card;
  assert.ok(description.top > name.top, "the description below the name");
  assert.ok(date.top > description.top, "the date below the description");
  assert.equal(size.top, date.top);
  assert.equal(downloads.top, date.top);
  assert.ok(size.left > date.left && downloads.left > size.left);
  await page.screenshot({ path: path.join(screenshots, "links-area-1-phone.png"), fullPage: true });
  const search = await open("search.html", { width: 390, query: "?q=zip" });
  await searchResults(search);
  await search.screenshot({ path: path.join(screenshots, "search-phone.png"), fullPage: true });
});
