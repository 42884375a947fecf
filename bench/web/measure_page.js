// Measures the page in Debian's Chromium, headless, for docs/web.md: its load from a file
// (navigation to the first prompt on the screen, and to the load event), the default run
// (10000000 365 23 2) from the Enter after the fourth number to the result line on the screen, and
// the size of the files a browser loads for it (the files it asked for, as they are and
// gzipped; the guide and the licence beside them are loaded only when followed); and, for comparison, the Linux engine on one thread with 128-bit vectors
// (simulation_bench's BM_EngineOn/SSE4 on the row 1500000 365 23 2, scaled to 10,000,000
// trials): the code the page runs, its SIMD128 lanes among it, compiled for the processor.
// Usage: NODE_PATH=build/page-tests/node_modules node bench/web/measure_page.js \
//          build-web/page build/simulation_bench [runs]
// With "-" for the benchmark, the page alone is measured.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const zlib = require('node:zlib');
const os = require('node:os');
const path = require('node:path');
const {fileURLToPath, pathToFileURL} = require('node:url');
const {chromium} = require('playwright-core');

const kPageDir = process.argv[2];
const kBench = process.argv[3];
const kRuns = Number(process.argv[4] || 7);
const kDefaultRun = '10000000 365 23 2';
const kDefaultTrials = 10000000;
const kBenchRowTrials = 1500000;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The files the page asked for while it loaded, each once.
const loadedFiles = new Set();

function pageBytes() {
  let bytes = 0;
  let gzipped = 0;
  for (const file of loadedFiles) {
    const content = fs.readFileSync(file);
    bytes += content.length;
    gzipped += zlib.gzipSync(content, {level: 9}).length;
  }
  return {files: [...loadedFiles].map((file) => path.basename(file)), bytes, gzipped};
}

// Milliseconds from navigation to the first prompt and to the load event.
async function measureLoad(context) {
  const page = await context.newPage();
  page.on('request', (request) => {
    if (request.url().startsWith('file:')) {
      loadedFiles.add(fileURLToPath(request.url()));
    }
  });
  await page.goto(pathToFileURL(path.join(kPageDir, 'index.html')).href);
  await page.waitForSelector('#console.reading');
  const times = await page.evaluate(() => ({
    prompt: performance.now(),
    load: performance.getEntriesByType('navigation')[0].loadEventEnd,
  }));
  await page.close();
  return times;
}

// Milliseconds from the Enter that sends the four numbers to the result line on the screen.
async function measureDefaultRun(context) {
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(kPageDir, 'index.html')).href);
  await page.waitForSelector('#console.reading');
  await page.keyboard.type(kDefaultRun);
  await page.evaluate(() => {
    const transcript = document.getElementById('transcript');
    window.sentAt = new Promise((resolve) => {
      document.addEventListener('keydown', (event) => resolve(event.timeStamp),
                                {capture: true, once: true});
    });
    window.resultAt = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if (transcript.textContent.includes("e': ")) {
          observer.disconnect();
          resolve(performance.now());
        }
      });
      observer.observe(transcript, {childList: true, characterData: true, subtree: true});
    });
  });
  await page.keyboard.press('Enter');
  const elapsed = await page.evaluate(async () => (await window.resultAt) - (await window.sentAt));
  await page.close();
  return elapsed;
}

// The Linux engine's milliseconds for the default run on one thread, on its SSE4 target.
function measureNative() {
  const output = childProcess.execFileSync(kBench, [
    '--benchmark_filter=^BM_EngineOn/SSE4/0/1/real_time$',
    `--benchmark_repetitions=${kRuns}`, '--benchmark_report_aggregates_only=true',
    '--benchmark_format=json',
  ]);
  const report = JSON.parse(output);
  const row = report.benchmarks.find((benchmark) => benchmark.aggregate_name === 'median');
  // real_time is in the benchmark's unit, milliseconds, for one run of the row's trials.
  return row.real_time * kDefaultTrials / kBenchRowTrials;
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'coincidenze-measure-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.COINCIDENZE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const loads = [];
  const runs = [];
  for (let run = 0; run < kRuns; ++run) {
    loads.push(await measureLoad(context));
    runs.push(await measureDefaultRun(context));
  }
  await context.close();
  fs.rmSync(profile, {recursive: true, force: true});
  const pageMs = median(runs);
  const size = pageBytes();
  console.log(`files loaded (${size.files.join(', ')}): ${size.bytes} bytes, ${
      size.gzipped} gzipped`);
  console.log(`load from file://, median of ${kRuns}: first prompt ${
      median(loads.map((load) => load.prompt)).toFixed(0)} ms, load event ${
      median(loads.map((load) => load.load)).toFixed(0)} ms`);
  console.log(`default run in the page, median of ${kRuns}: ${pageMs.toFixed(0)} ms (all: ${
      runs.map((ms) => ms.toFixed(0)).join(', ')})`);
  if (kBench !== '-') {
    const nativeMs = measureNative();
    console.log(`Linux engine, one thread, SSE4: ${nativeMs.toFixed(0)} ms`);
    console.log(`page / Linux: ${(pageMs / nativeMs).toFixed(2)}`);
  }
})();
