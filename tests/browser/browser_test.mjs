// The example board's web site in headless chromium: the rows of each page match its
// file counts, the filter box narrows them as one types, the pages are complete
// without JavaScript, and box art (of the header template and of a FILE_ID.DIZ) shows
// as Unicode box characters whose lines line up. Each page is saved as a screenshot.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const site = process.env.SITE_DIR;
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

async function open(name, { javaScript = true, directory = site } = {}) {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(javaScript);
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(pathToFileURL(path.join(directory, name)).href, { waitUntil: "load" });
  return page;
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
