// The web site's times in headless chromium (the browser test's puppeteer-core):
//   node bench/browser_times.mjs search SITE_DIR WORD ROUNDS
//     search.html?q=WORD opened from the disk: when the first result shows and when
//     every index has been searched, after the start of the navigation;
//   node bench/browser_times.mjs page SITE_DIR PAGE ROUNDS
//     PAGE opened from the disk: when its load event has run.
// Prints the median of ROUNDS in ms, each round in a new tab of one browser.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const { default: puppeteer } = await import(path.join(here, "../tests/browser/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js"));
const [kind, site, what, rounds = "3"] = process.argv.slice(2);
const profile = mkdtempSync(path.join(tmpdir(), "zentrova-bench-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                         args, protocolTimeout: 600000 });
const median = (values) => { const v = [...values].sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
const first = [], all = [], loads = [];
let results = "";
for (let round = 0; round < Number(rounds); round++) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  if (kind === "search") {
    await page.goto(pathToFileURL(path.join(site, "search.html")).href + "?q=" + encodeURIComponent(what),
                    { waitUntil: "domcontentloaded" });
    await page.waitForSelector("#results li", { timeout: 600000 });
    first.push(await page.evaluate(() => performance.now()));
    await page.waitForFunction(() => !document.getElementById("search-status").textContent.includes("so far"),
                               { timeout: 600000, polling: 20 });
    all.push(await page.evaluate(() => performance.now()));
    results = await page.$eval("#search-status", (status) => status.textContent);
  } else {
    await page.goto(pathToFileURL(path.join(site, what)).href, { waitUntil: "load", timeout: 600000 });
    loads.push(await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventEnd));
  }
  await page.close();
}
await browser.close();
rmSync(profile, { recursive: true, force: true });
if (kind === "search") {
  console.log(`search "${what}": first result after ${median(first).toFixed(0)} ms, every index searched after ` +
              `${median(all).toFixed(0)} ms (${results})`);
} else {
  console.log(`${what}: loaded after ${median(loads).toFixed(0)} ms`);
}
