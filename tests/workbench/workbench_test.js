// The workbench as an engineer uses it, in headless Chromium: open the README
// example, make the wall deeper, change a friction angle and a tie-back
// depth, and see the charts and the summary become what `korven run` gives
// for the same input; type a bad value and see the message at its field;
// undo; save, and compare the file with `korven convert`. Prints how long
// each edit took to reach the charts.
//
// node workbench_test.js KORVEN SOURCE_DIR SCRATCH CHROMIUM
// Exits 77 (skipped) when Chromium or the node modules are missing.
"use strict";
const fs = require("fs");
const path = require("path");
const {spawn, execFileSync} = require("child_process");

const [korven, sourceDir, scratchRoot, chromium] = process.argv.slice(2);
const SKIP = 77;

let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  console.log("SKIP: puppeteer-core is not installed (bash scripts/vendor-js.sh installs it)");
  process.exit(SKIP);
}
if (!chromium || !fs.existsSync(chromium)) {
  console.log("SKIP: chromium is not installed");
  process.exit(SKIP);
}

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log("FAIL: " + what);
  } else {
    console.log("ok: " + what);
  }
}

// Starts korven serve on a file and resolves with the process and its address.
function serve(file) {
  return new Promise((resolve, reject) => {
    const child = spawn(korven, ["serve", file], {stdio: ["ignore", "pipe", "inherit"]});
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = /open (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)/.exec(out);
      if (m) resolve({child, address: m[1], output: () => out});
    });
    child.on("exit", (code) => reject(new Error("korven serve ended with " + code + ": " + out)));
  });
}

// Waits until the page shows the answer to its latest edit.
async function settled(page) {
  await page.waitForFunction(() => {
    const w = window.workbench;
    return w && w.seq > 0 && w.shownSeq === w.seq && !w.inflight && !w.waitingSince;
  }, {timeout: 20000});
}

// Puts a whole value into the field at a key path as one edit (as a paste
// does) and waits for its answer; returns the time from the edit to its
// charts on the screen.
async function paste(page, keyPath, text) {
  await page.$eval('input.value[data-path="' + keyPath + '"]', (e, text) => {
    e.value = text;
    e.dispatchEvent(new Event("input", {bubbles: true}));
  }, text);
  await settled(page);
  return page.evaluate(() => window.workbench.latencies[window.workbench.latencies.length - 1]);
}

// The times of single edits that put the values in turn.
async function timed(page, keyPath, values) {
  const out = [];
  for (const v of values) out.push(await paste(page, keyPath, v));
  console.log("  single edits of " + keyPath + ", ms (total = in the server + on the way + drawing + to the frame):");
  for (const x of out) {
    const part = (v) => v.toFixed(1);
    console.log("    " + part(x.ms) + " = " + [x.server, x.way, x.draw, x.frame].map(part).join(" + "));
  }
  return out.map((x) => x.ms);
}

// Replaces the text of the field at a key path by typing, key by key.
async function type(page, keyPath, text) {
  const sel = 'input.value[data-path="' + keyPath + '"]';
  await page.waitForSelector(sel);
  await page.click(sel, {clickCount: 3});
  await page.keyboard.press("Backspace");
  await page.type(sel, text);
  await settled(page);
}

async function summary(page) {
  return page.evaluate(() => {
    const out = {};
    for (const td of document.querySelectorAll("#output td[data-summary]")) {
      out[td.getAttribute("data-summary")] = td.textContent;
    }
    return out;
  });
}
async function series(page, chart) {
  return page.evaluate((chart) => {
    const p = document.querySelector('#output svg[data-chart="' + chart + '"] polyline.series:not(.previous)');
    return p ? p.getAttribute("points") : "";
  }, chart);
}
async function latencies(page) {
  const all = await page.evaluate(() => window.workbench.latencies);
  console.log("  edits answered, ms (total = in the server + on the way + drawing + to the frame):");
  for (const x of all) {
    const part = (v) => v.toFixed(1);
    console.log("    " + part(x.ms) + " = " + [x.server, x.way, x.draw, x.frame].map(part).join(" + "));
  }
  return all.map((x) => x.ms);
}

// Four significant digits, as the page and the results page show them.
function fmt(v) { return v === 0 ? "0" : Number(v.toPrecision(4)).toString(); }
function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}

async function main() {
  const dir = fs.mkdtempSync(path.join(scratchRoot, "workbench-"));
  const file = path.join(dir, "anchored.toml");
  fs.copyFileSync(path.join(sourceDir, "examples", "anchored.toml"), file);
  const wall409 = path.join(dir, "sand-wall-409.dat");
  fs.copyFileSync(path.join(sourceDir, "bench", "data", "sand-wall-409.dat"), wall409);

  const servers = [];
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--user-data-dir=" + path.join(dir, "profile")],
  });
  try {
    const s = await serve(file);
    servers.push(s);
    const page = await browser.newPage();
    await page.setViewport({width: 1500, height: 1000});
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    const requests = [];
    page.on("request", (r) => requests.push(r.url()));
    await page.goto(s.address);
    await settled(page);
    const before = await summary(page);
    const momentBefore = await series(page, "moment");
    check(/in-lb at/.test(before.moment || ""), "the summary shows the largest moment: " + before.moment);
    check(momentBefore.length > 0, "the moment chart is drawn");

    // The wall 5 ft deeper, a friction angle and a tie-back depth, typed.
    await type(page, "wall.tip", "40");
    const deeper = await summary(page);
    check(deeper.moment !== before.moment, "the moment changes with the wall tip: " + deeper.moment);
    check((await series(page, "moment")) !== momentBefore, "the moment chart is drawn again");
    check(await page.$('#output svg[data-chart="moment"] polyline.series.previous') !== null,
          "the moment before the edit shows faintly");
    // The picture of the README, the 35 ft wall faint under the 40 ft one;
    // KORVEN_UPDATE_SCREENSHOT=1 puts it in docs/.
    const png = path.join(dir, "workbench.png");
    await page.screenshot({path: png});
    if (process.env.KORVEN_UPDATE_SCREENSHOT === "1") {
      fs.copyFileSync(png, path.join(sourceDir, "docs", "workbench.png"));
    }
    // The wall tip dragged 5 ft deeper in the sketch, then the drag undone.
    const drag = await page.evaluate(() => {
      const svg = document.querySelector('#output svg[data-chart="wall"]');
      const top = svg.getBoundingClientRect().top + window.scrollY;
      window.scrollTo(0, top - 20);
      const toScreen = svg.getScreenCTM();
      const line = svg.querySelector("polyline.wall-line");
      const tip = new DOMPoint(line.points.getItem(1).x, line.points.getItem(1).y).matrixTransform(toScreen);
      const ticks = svg.querySelectorAll("text.depth-tick");
      const a = ticks[0], b = ticks[ticks.length - 1];
      const ya = Number(a.getAttribute("y")) - 3.5, yb = Number(b.getAttribute("y")) - 3.5;
      const y45 = ya + (45 - Number(a.textContent)) / (Number(b.textContent) - Number(a.textContent)) * (yb - ya);
      const to = new DOMPoint(line.points.getItem(1).x, y45).matrixTransform(toScreen);
      return {x: tip.x, y: tip.y, toY: to.y};
    });
    const deeperMoment = (await summary(page)).moment;
    await page.mouse.move(drag.x, drag.y);
    await page.mouse.down();
    for (let k = 1; k <= 5; k++) await page.mouse.move(drag.x, drag.y + (drag.toY - drag.y) * k / 5);
    await page.mouse.up();
    await settled(page);
    const dragged = await page.evaluate(() => ({
      increments: document.querySelector('input.value[data-path="wall.increments"]').value,
      tip: document.querySelector('input.value[data-path="wall.tip"]').value}));
    check(dragged.increments === "90" && dragged.tip === "45",
          "dragging the wall tip to 45 ft sets 90 increments: " + JSON.stringify(dragged));
    check((await summary(page)).moment !== deeperMoment, "the moment follows the dragged tip");
    await page.keyboard.down("Control");
    await page.keyboard.press("z");
    await page.keyboard.up("Control");
    await settled(page);
    check((await summary(page)).moment === deeperMoment, "undo takes the drag back as one edit");
    await page.evaluate(() => window.scrollTo(0, 0));
    await type(page, "soil.layer[1].friction_angle", "30");
    await type(page, "tie_back[0].depth", "6");
    const after = await summary(page);
    const typed = await latencies(page);

    // A bad value: the message at its field; undo takes it back.
    await type(page, "soil.layer[0].unit_weight", "heavy");
    const fault = await page.evaluate(() => {
      const input = document.querySelector('input.value[data-path="soil.layer[0].unit_weight"]');
      const msg = document.querySelector("#form .msg.fault");
      return {marked: input.classList.contains("fault"), text: msg ? msg.textContent : "",
              next: msg && msg.previousElementSibling && msg.previousElementSibling.contains(input)};
    });
    check(fault.marked && fault.next, "the bad value's field is marked and its message is beside it");
    check(/unit_weight|number|unit/i.test(fault.text), "the message says what is wrong: " + fault.text);
    await page.keyboard.down("Control");
    await page.keyboard.press("z");
    await page.keyboard.up("Control");
    await settled(page);
    const undone = await page.evaluate(() => ({
      value: document.querySelector('input.value[data-path="soil.layer[0].unit_weight"]').value,
      faults: document.querySelectorAll("#form .msg.fault").length}));
    check(undone.value === "0.066" && undone.faults === 0,
          "undo restores the unit weight and clears the message: " + JSON.stringify(undone));
    check(JSON.stringify(await summary(page)) === JSON.stringify(after), "undo gives back the results");

    // Saved, the file is what korven convert writes of it, and it runs to
    // the results the page shows.
    await page.evaluate(() => { document.getElementById("save-name").value = "edited.toml"; });
    await page.click("#save");
    const saved = path.join(dir, "edited.toml");
    for (let k = 0; k < 100 && !fs.existsSync(saved); k++) await new Promise((r) => setTimeout(r, 50));
    const text = fs.readFileSync(saved, "utf8");
    const converted = execFileSync(korven, ["convert", saved, "--to", "toml"], {encoding: "utf8"});
    check(text === converted, "the saved file is what korven convert writes");
    check(/increments = 80\b/.test(text) && /friction_angle = 30\.0/.test(text) && /depth = 6\.0/.test(text),
          "the saved file holds the three edits");
    const json = path.join(dir, "edited.json");
    execFileSync(korven, ["run", saved, "--out", path.join(dir, "run"), "--json", json]);
    const run = JSON.parse(fs.readFileSync(json, "utf8"));
    const s0 = run.runs[0].problems[0].summary;
    const expect = {
      moment: fmt(s0.moment.value) + " in-lb at " + fmt(s0.moment.depth / 12) + " ft",
      deflection: fmt(s0.deflection.value) + " in at " + fmt(s0.deflection.depth / 12) + " ft",
      shear: fmt(s0.shear.value) + " lb at " + fmt(s0.shear.depth / 12) + " ft",
      iterations: String(s0.iterations),
      "support-1": fmt(s0.supports[0].force) + " lb per tie back at " + fmt(s0.supports[0].depth) + " ft",
    };
    for (const k of Object.keys(expect)) {
      check(after[k] === expect[k], k + " is what korven run gives: " + after[k] + " / " + expect[k]);
    }
    check(s0.length === 480, "korven run's wall is 40 ft long");
    const rows = run.runs[0].problems[0].tables.stations.rows;
    const drawn = (await series(page, "moment")).split(" ").length;
    check(drawn === rows.length, "the moment chart has a point per station of korven run: " + drawn);

    // Every request stayed on the server; no script failed.
    check(requests.every((u) => u.startsWith(s.address.replace(/\/\?.*/, ""))), "the page loads nothing from elsewhere");
    check(errors.length === 0, "no script error: " + errors.join("; "));


    const tipLatency = await timed(page, "wall.tip", ["45", "40", "45", "40", "45", "40"]);

    // The 409-increment sand wall: a friction angle changed.
    const big = await serve(wall409);
    servers.push(big);
    const page2 = await browser.newPage();
    await page2.goto(big.address);
    await settled(page2);
    const key = await page2.evaluate(() => {
      const f = document.querySelector('input.value[data-path$="friction_angle"]');
      return f ? f.getAttribute("data-path") : "";
    });
    check(key !== "", "the sand wall has a friction angle to edit");
    const angle = await page2.$eval('input.value[data-path="' + key + '"]', (e) => e.value);
    const other = String(Number(angle) - 2);
    const bigLatency = await timed(page2, key, [other, angle, other, angle, other, angle]);

    console.log("edit-to-chart latency, README example, typed key by key: median " +
                median(typed).toFixed(1) + " ms over " + typed.length + " keystrokes");
    console.log("edit-to-chart latency, README example, wall tip: median " + median(tipLatency).toFixed(1) +
                " ms over " + tipLatency.length + " edits (goal 50 ms)");
    console.log("edit-to-chart latency, 409-increment sand wall, friction angle: median " +
                median(bigLatency).toFixed(1) + " ms over " + bigLatency.length + " edits (goal 100 ms)");

    // Ctrl-C stops the server cleanly.
    for (const srv of servers) {
      srv.child.removeAllListeners("exit");
      const ended = new Promise((r) => srv.child.once("exit", (code) => r(code)));
      srv.child.kill("SIGINT");
      const code = await ended;
      check(code === 0 && /stopped/.test(srv.output()), "Ctrl-C stops the server cleanly (" + code + ")");
    }
  } finally {
    await browser.close();
    // A server still running is stopped as Ctrl-C would, so that it removes its files.
    for (const srv of servers) {
      if (srv.child.exitCode !== null) continue;
      srv.child.removeAllListeners("exit");
      const ended = new Promise((r) => srv.child.once("exit", r));
      srv.child.kill("SIGINT");
      await ended;
    }
    fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log(failures ? failures + " check(s) failed" : "all checks passed");
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.log("FAIL: " + (e && e.stack || e));
  process.exit(1);
});
