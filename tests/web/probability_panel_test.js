// The exact probability's panel in Debian's Chromium, headless, driven by playwright-core: after
// a run's result line the panel gives the exact value (or the Poisson approximation, or why
// neither), the Wilson interval and whether the value lies in it, and the curve, for the default
// run, a run with Z = 3, one by Levin's method, shapes beyond the exact range and pigeonhole
// shapes; axe-core finds no
// violation; the transcript stays what the Linux program prints; the curve fits a phone and shows
// in both themes. The time the page's module takes for two shapes is reported, not judged.
//
// Run by CTest (tests/CMakeLists.txt) with node's test runner and the variables of page_test.js:
//   COINCIDENZE_PAGE, COINCIDENZE_PROGRAM, COINCIDENZE_FIXED_CLOCK, COINCIDENZE_CHROMIUM
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {after, before, describe, it} = require('node:test');
const {chromium} = require('playwright-core');

const kPage = pathToFileURL(process.env.COINCIDENZE_PAGE).href;
const kProgram = process.env.COINCIDENZE_PROGRAM;
const kFixedClock = process.env.COINCIDENZE_FIXED_CLOCK;
const kChromium = process.env.COINCIDENZE_CHROMIUM || '/usr/bin/chromium';
const kAxeScript = require.resolve('axe-core/axe.min.js');

// The second fixed_clock.cpp gives the Linux program: 2025-12-16 00:00:00 UTC.
const kFixedSeconds = 1765843200;
const kViewport = {width: 1280, height: 900};
const kPhoneViewport = {width: 360, height: 740};
const kRunTimeoutMs = 60000;

// Each row: the lines typed, and what the panel must say.
const kRows = [
  {name: 'the default run', lines: ['10000000', '365', '23', '2', '0'],
   says: ['è esattamente 0.507297', 'problema del compleanno', 'Wilson'], exact: true},
  {name: 'three equal values', lines: ['100000', '365', '88', '3', '0'],
   says: ['è esattamente 0.511065', 'ricorrenza esatta', 'Wilson'], exact: true},
  {name: 'beyond the exact range: the Poisson approximation', lines: ['1', '2147483647',
                                                                      '3000000', '3', '0'],
   says: ['Approssimazione di Poisson', 'Chen-Stein', '0.623102', 'al più di 0.00261504'],
   exact: false},
  {name: 'more draws than values: Levin\'s method', lines: ['10', '9000', '10000', '9', '0'],
   says: ['è esattamente 0.023336', 'metodo di Levin'], exact: null},
  {name: 'beyond the exact range, no approximation', lines: ['10', '5000', '10000', '12', '0'],
   says: ['nessun valore da confrontare'], exact: null},
  {name: 'a pigeonhole shape', lines: ['1000', '3', '10', '3', '0'],
   says: ['è esattamente 1 (senza calcoli: con K > N × (Z - 1) un valore esce per forza 3 volte)',
          'Wilson'],
   exact: true},
  {name: 'more equal values than draws', lines: ['1000', '365', '23', '24', '0'],
   says: ['è esattamente 0 (senza calcoli: Z = 24 è più di K = 23)'], exact: null},
];

let browser;
let profile;

function runLinuxProgram(lines) {
  const run = childProcess.spawnSync(kProgram, [], {
    input: lines.map((line) => line + '\n').join(''),
    env: {...process.env, LD_PRELOAD: kFixedClock},
    encoding: 'latin1',
  });
  return run.stdout;
}

async function openPage(viewport = kViewport) {
  const page = await browser.newPage({viewport});
  const clocksFixed = [];
  // A worker started just before the page closes may be gone before its clock is fixed.
  page.on('worker', (worker) => {
    clocksFixed.push(worker.evaluate((seconds) => {
      Date.now = () => seconds * 1000;
    }, kFixedSeconds).catch(() => {}));
  });
  page.fixClocks = () => Promise.all(clocksFixed);
  await page.goto(kPage);
  return page;
}

async function runLines(page, lines) {
  for (const line of lines) {
    await page.waitForSelector('#console.reading', {timeout: kRunTimeoutMs});
    await page.fixClocks();
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
  await page.waitForSelector('#restart:not([hidden])', {timeout: kRunTimeoutMs});
  await page.waitForSelector('#probability:not([hidden]) h2', {timeout: kRunTimeoutMs});
}

// What the program wrote to standard output, as the transcript shows it.
function transcriptOutput(page) {
  return page.evaluate(() => {
    let stdout = '';
    for (const node of document.getElementById('transcript').childNodes) {
      if (node.nodeType === Node.TEXT_NODE) {
        stdout += node.data;
      }
    }
    return stdout;
  });
}

function panelFacts(page) {
  return page.evaluate(() => {
    const section = document.getElementById('probability');
    const svg = section.querySelector('svg');
    const labelled = svg ? svg.getAttribute('aria-labelledby').split(' ')
                               .map((id) => document.getElementById(id)?.textContent ?? '')
                         : [];
    return {
      text: section.textContent.replace(/\s+/g, ' '),
      inTranscript: document.getElementById('transcript').contains(section),
      role: svg?.getAttribute('role'),
      labels: labelled,
      exactPoints: (svg?.querySelector('path.exact')?.getAttribute('d') ?? '')
                       .split(/[ML]/).filter(Boolean).length,
      approximatePoints: (svg?.querySelector('path.approximate')?.getAttribute('d') ?? '')
                             .split(/[ML]/).filter(Boolean).length,
      estimateMarked: svg?.querySelector('.estimate circle') !== null,
      axisTexts: [...(svg?.querySelectorAll('text.label') ?? [])].map((t) => t.textContent),
    };
  });
}

async function axeViolations(page) {
  await page.addScriptTag({path: kAxeScript});
  return page.evaluate(async () => {
    // No preload: axe would fetch the style sheets, which a page opened from a file refuses.
    const results = await window.axe.run(document, {resultTypes: ['violations'], preload: false});
    return results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  });
}

before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'coincidenze-panel-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    viewport: kViewport,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
});

describe('the panel after a run', () => {
  for (const row of kRows) {
    it(row.name, async () => {
      const page = await openPage();
      await runLines(page, row.lines);
      assert.equal(await transcriptOutput(page), runLinuxProgram(row.lines));
      const facts = await panelFacts(page);
      for (const phrase of row.says) {
        assert.ok(facts.text.includes(phrase), `the panel lacks "${phrase}": ${facts.text}`);
      }
      assert.equal(facts.inTranscript, false);
      assert.equal(facts.role, 'img');
      assert.ok(facts.labels.every((label) => label.length > 20), facts.labels.join(' | '));
      assert.ok(facts.labels[1].includes(`su ${row.lines[1]}`), facts.labels[1]);
      assert.deepEqual(facts.axisTexts.slice(0, 1), ['K, numero di elementi estratti']);
      if (row.exact === true) {
        assert.ok(facts.exactPoints >= 2 && facts.approximatePoints === 0, JSON.stringify(facts));
      } else if (row.exact === false) {
        assert.ok(facts.approximatePoints >= 2, JSON.stringify(facts));
      }
      if (row.says.some((phrase) => phrase === 'Wilson')) {
        assert.ok(facts.text.includes('Il valore esatto è nell\'intervallo'), facts.text);
        assert.ok(facts.estimateMarked);
      }
      assert.deepEqual(await axeViolations(page), []);
      await page.close();
    });
  }

  it('leaves with the transcript when the program starts again', async () => {
    const page = await openPage();
    await runLines(page, ['1000', '365', '23', '2', '0']);
    await page.click('#restart');
    await page.waitForSelector('#probability[hidden]', {state: 'attached'});
    await page.close();
  });
});

describe('the curve on a phone and in both themes', () => {
  it('fits 360 pixels, and its line stands out from the page in light and dark', async () => {
    const page = await openPage(kPhoneViewport);
    await runLines(page, ['1000', '365', '23', '2', '0']);
    const overflow = await page.evaluate(
        () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(overflow, 0, 'the page is wider than the phone');
    // The luminance difference between the curve and the page's background.
    const contrast = () => page.evaluate(() => {
      const lightness = (color) => {
        const [red, green, blue] = color.match(/\d+/g).map(Number);
        return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255;
      };
      const curve = getComputedStyle(document.querySelector('path.exact')).stroke;
      return Math.abs(lightness(curve) - lightness(getComputedStyle(document.body).backgroundColor));
    });
    await page.emulateMedia({colorScheme: 'dark'});
    assert.ok(await contrast() > 0.4, 'dark theme');
    await page.emulateMedia({colorScheme: 'light'});
    assert.ok(await contrast() > 0.4, 'light theme');
    await page.close();
  });
});

describe("the module's time in the page", () => {
  it('reports the time of 365/88/3 and of a shape with K = 10^4', async (t) => {
    const page = await openPage();
    const times = await page.evaluate(async () => {
      const module = await createProbabilityModule();
      const timed = (n, k, z) => {
        const start = performance.now();
        const text = module.ccall('describe_run', 'string',
                                  ['number', 'number', 'number', 'number', 'number'],
                                  [n, k, z, 1, 2]);
        return {ms: performance.now() - start, method: JSON.parse(text).method};
      };
      return [timed(365, 88, 3), timed(2147483647, 10000, 3), timed(20000, 10000, 4)];
    });
    for (const time of times) {
      assert.equal(time.method, 'recurrence');
    }
    t.diagnostic(`panel with its curve: 365/88/3 ${times[0].ms.toFixed(1)} ms, ` +
                 `2147483647/10000/3 ${times[1].ms.toFixed(1)} ms, ` +
                 `20000/10000/4 ${times[2].ms.toFixed(1)} ms`);
    await page.close();
  });
});
