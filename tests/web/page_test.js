// The page in Debian's Chromium, headless, driven by playwright-core, typed at with the keyboard as
// a person would: for a table of inputs its transcript is, byte for byte, what the Linux program
// prints for the same input at the same second, and so is the transcript of an address that
// carries the numbers and the second, and of the address a finished run offers; the progress bar
// shows on a long run and leaves the transcript alone; Ferma ends a long run at once and the page
// starts again; the console takes clicks, the up arrow and the keyboard alone; "Ferma" stays in
// view at 200% zoom; axe-core finds no violation in either theme; a browser without WebAssembly's
// SIMD is told which browsers run the page; the page asks for nothing over the network, sets no
// cookie, fits a phone and follows the system's theme; screenshots are written and looked at.
//
// Run by CTest (tests/CMakeLists.txt) with node's test runner and these variables:
//   COINCIDENZE_PAGE         the page's index.html (build-web/page/index.html)
//   COINCIDENZE_PROGRAM      the Linux program
//   COINCIDENZE_FIXED_CLOCK  the stand-in for time() preloaded into it (tests/console/fixed_clock.cpp)
//   COINCIDENZE_CHROMIUM     the browser (/usr/bin/chromium)
//   COINCIDENZE_SCREENSHOT   where the screenshot of a finished run goes; those of a phone in the
//                            dark theme and of a shared run go beside it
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
const kScreenshot = process.env.COINCIDENZE_SCREENSHOT;
const kPhoneScreenshot = path.join(path.dirname(kScreenshot), 'phone-dark.png');
const kSharedScreenshot = path.join(path.dirname(kScreenshot), 'shared-run.png');
const kAxeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The second fixed_clock.cpp gives the Linux program: 2025-12-16 00:00:00 UTC.
const kFixedSeconds = 1765843200;
// The Linux program's address space for the refused sample buffer: 2 GB, where the page's
// WebAssembly cannot go beyond 4 GiB in all.
const kRefusingAddressSpaceKiB = 2000000;
const kViewport = {width: 1280, height: 720};
const kPhoneViewport = {width: 390, height: 844};
// 200% zoom of the desktop window: half as many CSS pixels each way, each drawn twice as large.
const kZoomedViewport = {width: 640, height: 360};
const kStopAnsweredWithinMs = 100;
const kRunTimeoutMs = 60000;

// Each row's lines are typed one at a time, each when the program waits for input, and end with
// Enter. The last row's K asks for 4 * 1,073,741,001 bytes, more than WebAssembly's 4 GiB.
const kTranscriptRows = [
  {name: 'the default run, one number a line', lines: ['10000000', '365', '23', '2', '0']},
  {name: 'four numbers on one line', lines: ['1000 365 23 2', '0']},
  {name: 'hexadecimal, octal and negative numbers', lines: ['0x3E8', '-0555', '0X17', '02', '7']},
  {name: '09 reads as 0 and leaves its 9 for K', lines: ['500', '09', '3', 'x']},
  {name: 'a negative number of trials runs none', lines: ['-5', '365', '23', '2', '0']},
  {name: 'Z greater than K: no trial succeeds', lines: ['1000', '365', '23', '24', '0']},
  {name: 'text after a number fails the reads after it', lines: ['12abc']},
  {name: 'a refused sample buffer: the message and status 3', lines: ['10', '365', '1073741000', '2'],
   refused: true},
];

// No sandbox: the tests may run as root. None of the browser's own traffic, so that every
// request seen is the page's.
const kBrowserArguments = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
                           '--disable-component-update', '--disable-sync', '--no-first-run'];

let browser;
let profile;
const requests = [];

// What the Linux program writes for the typed lines, with its clock fixed at `second`.
function runLinuxProgram(lines, refused, second = kFixedSeconds) {
  const input = lines.map((line) => line + '\n').join('');
  const command = refused ? 'ulimit -v ' + kRefusingAddressSpaceKiB + ' && exec "$0"' : 'exec "$0"';
  const run = childProcess.spawnSync('bash', ['-c', command, kProgram], {
    input,
    env: {...process.env, LD_PRELOAD: kFixedClock, COINCIDENZE_FIXED_SECONDS: String(second)},
    encoding: 'latin1',
  });
  return {stdout: run.stdout, stderr: run.stderr, status: run.status};
}

// Opens the page, at `hash` when given; every worker it starts reads the fixed second from its
// clock, unless `fixClock` is false. The program reads the clock only after the fourth number,
// which the tests type after this has run.
async function openPage(viewport = kViewport, {hash = '', fixClock = true, context = browser} = {}) {
  const page = await context.newPage();
  await page.setViewportSize(viewport);
  const clocksFixed = [];
  if (fixClock) {
    page.on('worker', (worker) => {
      const fixing = worker.evaluate((seconds) => {
        Date.now = () => seconds * 1000;
      }, kFixedSeconds);
      // A worker the page starts for the next run may still be starting when a test closes the
      // page; its evaluation then fails with nobody waiting for it. The test that waits for the
      // clocks (fixClocks) still sees the failure; one that closed the page does not care.
      fixing.catch(() => {});
      clocksFixed.push(fixing);
    });
  }
  page.fixClocks = () => Promise.all(clocksFixed);
  await page.goto(kPage + hash);
  return page;
}

async function waitUntilReading(page) {
  await page.waitForSelector('#console.reading', {timeout: kRunTimeoutMs});
  await page.fixClocks();
}

async function typeLine(page, line) {
  await waitUntilReading(page);
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
}

async function waitForEnd(page) {
  await page.waitForSelector('#restart:not([hidden])', {timeout: kRunTimeoutMs});
}

// The transcript split as a terminal's screen would mix it: what the program wrote on standard
// output, on standard error, and everything shown, the typed lines included.
function transcriptParts(page) {
  return page.evaluate(() => {
    const transcript = document.getElementById('transcript');
    let stdout = '';
    let stderr = '';
    for (const node of transcript.childNodes) {
      if (node.nodeType === Node.TEXT_NODE) {
        stdout += node.data;
      } else if (node.classList.contains('stderr')) {
        stderr += node.textContent;
      }
    }
    return {stdout, stderr, shown: transcript.textContent};
  });
}

// The exit status, which the page keeps in the console's data, and its words for it.
async function exitStatus(page) {
  const status = await page.getAttribute('#console', 'data-exit-status');
  assert.match(status ?? '', /^\d+$/, 'the page keeps no exit status');
  const state = await page.textContent('#state');
  assert.ok(state.startsWith('Programma terminato.'), state);
  assert.doesNotMatch(state, /stato/);
  if (Number(status) === 3) {
    assert.match(state, /memoria per le K estrazioni/);
  }
  return Number(status);
}

async function runRow(page, row) {
  for (const line of row.lines) {
    await typeLine(page, line);
  }
  await waitForEnd(page);
  return {...(await transcriptParts(page)), status: await exitStatus(page)};
}

function assertSameAsLinux(pageRun, row) {
  const linux = runLinuxProgram(row.lines, row.refused);
  assert.equal(pageRun.stdout, linux.stdout, 'standard output');
  assert.equal(pageRun.stderr, linux.stderr, 'standard error');
  assert.equal(pageRun.status, linux.status, 'exit status');
}

// The README's session: the lines typed in it, and its text with the result's numbers left out,
// which depend on the second it was run.
function readmeSession() {
  const readme = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');
  const block = /## A session\n\n```\n([\s\S]*?)```/.exec(readme);
  assert.ok(block, 'the README has no session');
  const typed = [...block[1].matchAll(/(?:: |\.\.\.)(\S+)\n/g)].map((match) => match[1]);
  return {text: block[1], typed};
}

function withoutCounts(text) {
  return text.replace(/e': \d+ \/ (\d+) = [0-9.e+-]+/, "e': H / $1 = R");
}

before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'coincidenze-chromium-'));
  // A fresh profile, and none of the browser's own traffic, so that every request seen is the
  // page's.
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    viewport: kViewport,
    args: kBrowserArguments,
  });
  await browser.grantPermissions(['clipboard-read', 'clipboard-write']);
  browser.on('request', (request) => requests.push(request.url()));
});

after(async () => {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
});

describe('the transcript is what the Linux program prints', () => {
  for (const row of kTranscriptRows) {
    it(row.name, async () => {
      const page = await openPage();
      assertSameAsLinux(await runRow(page, row), row);
      await page.close();
    });
  }

  it("reads as the README's session, typed as it shows", async () => {
    const session = readmeSession();
    assert.deepEqual(session.typed, ['10000000', '365', '23', '2', '0']);
    const page = await openPage();
    const run = await runRow(page, {lines: session.typed});
    assert.equal(withoutCounts(run.shown), withoutCounts(session.text));
    await page.close();
  });
});

describe('a run that takes long', () => {
  const kLongRun = ['2000000000', '365', '23', '2'];

  async function startLongRun(page) {
    for (const line of kLongRun) {
      await typeLine(page, line);
    }
    await page.waitForSelector('#state.busy', {timeout: kRunTimeoutMs});
  }

  it('a click on Ferma ends the worker at once, and the page starts again', async (t) => {
    const page = await openPage();
    await startLongRun(page);
    const worker = page.workers()[0];
    const workerClosed = new Promise((resolve) => worker.once('close', resolve));
    // From the moment the browser took the click (the event's time stamp) to the state's change.
    await page.evaluate(() => {
      const state = document.getElementById('state');
      window.clickedAt = new Promise((resolve) => {
        document.addEventListener('click', (event) => resolve(event.timeStamp),
                                  {capture: true, once: true});
      });
      window.stoppedAt = new Promise((resolve) => {
        new MutationObserver(() => resolve(performance.now()))
            .observe(state, {childList: true, characterData: true, subtree: true});
      });
    });
    await page.click('#stop');
    const answeredMs =
        await page.evaluate(async () => (await window.stoppedAt) - (await window.clickedAt));
    assert.ok(answeredMs >= 0 && answeredMs < kStopAnsweredWithinMs,
              `Ferma answered after ${answeredMs} ms`);
    t.diagnostic(`Ferma answered in ${answeredMs.toFixed(1)} ms`);
    assert.equal(await page.textContent('#state'), 'Programma fermato.');
    await workerClosed;
    const stopped = await transcriptParts(page);
    assert.ok(stopped.stdout.endsWith(' Sto calcolando....... \n\n\n'), stopped.stdout);

    await page.click('#restart');
    const row = kTranscriptRows[1];
    assertSameAsLinux(await runRow(page, row), row);
    await page.close();
  });

  it('keyboard alone: Tab to Ferma, Enter, Enter again to start again', async () => {
    const page = await openPage();
    await startLongRun(page);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'stop');
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    await page.keyboard.press('Enter');
    await waitUntilReading(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
    const run = await transcriptParts(page);
    assert.ok(run.stdout.startsWith('Programma per il calcolo'), run.stdout);
    await page.close();
  });

  it('a refused sample buffer leaves the page usable', async () => {
    const page = await openPage();
    const refused = kTranscriptRows.find((row) => row.refused);
    assert.equal((await runRow(page, refused)).status, 3);
    await page.keyboard.press('Enter');  // the focus is on Ricomincia
    const row = kTranscriptRows[1];
    assertSameAsLinux(await runRow(page, row), row);
    await page.close();
  });
});

// Answers the program's last prompt with "0" when it asks for one, then waits for the end.
async function answerClosingPrompt(page) {
  await page.waitForSelector('#console.reading, #restart:not([hidden])', {timeout: kRunTimeoutMs});
  if (await page.isVisible('#console.reading')) {
    await typeLine(page, '0');
  }
  await waitForEnd(page);
}

// The page's address for a run: the fields in the order given, and the second.
function sharedHash(fields, second) {
  const address = new URLSearchParams(fields);
  if (second !== undefined) {
    address.set('secondo', String(second));
  }
  return '#' + address.toString();
}

describe('an address with the numbers and the second repeats the Linux program at that second',
         () => {
  // The page types the fields, in order, each when the program asks; the test answers the last
  // prompt with 0, and the Linux program reads the same lines.
  const kSharedRows = [
    {name: 'the birthday problem', fields: {prove: '10000000', N: '365', K: '23', Z: '2'},
     second: 1772366400},
    {name: 'the same at the next second', fields: {prove: '10000000', N: '365', K: '23', Z: '2'},
     second: 1772366401},
    {name: 'hexadecimal, octal and negative numbers',
     fields: {prove: '0x3E8', N: '-0555', K: '0X17', Z: '02'}, second: 1767225600},
    {name: 'three fields: 09 leaves its 9 for K', fields: {prove: '500', N: '09', K: '3'},
     second: 1},
    {name: 'text after a number: the page says what was not read', fields: {prove: '12abc'},
     second: 1772366400, note: /«abc» non è un numero: .* N, K e Z valgono 0/},
    {name: 'no number at all', fields: {prove: 'abc'}, second: 3,
     note: /«abc» non è un numero: .* le prove, N, K e Z valgono 0/},
    {name: '0x without digits is not a number', fields: {prove: '10', N: '0x'}, second: 3,
     note: /«0x» non è un numero: .* N, K e Z valgono 0/},
    {name: 'Z greater than K', fields: {prove: '1000', N: '365', K: '23', Z: '24'}, second: 7},
    {name: 'a refused sample buffer: status 3',
     fields: {prove: '10', N: '365', K: '1073741000', Z: '2'}, second: 1772366400, refused: true},
  ];

  for (const row of kSharedRows) {
    it(row.name, async () => {
      const page = await openPage(kViewport, {hash: sharedHash(row.fields, row.second),
                                              fixClock: false});
      await answerClosingPrompt(page);
      const pageRun = {...(await transcriptParts(page)), status: await exitStatus(page)};
      const lines = [...Object.values(row.fields), '0'];
      const linux = runLinuxProgram(lines, row.refused, row.second);
      assert.equal(pageRun.stdout, linux.stdout, 'standard output');
      assert.equal(pageRun.stderr, linux.stderr, 'standard error');
      assert.equal(pageRun.status, linux.status, 'exit status');
      const state = await page.textContent('#state');
      if (row.note) {
        assert.match(state, row.note);
      } else if (!row.refused) {
        assert.equal(state, 'Programma terminato.');
      }
      // The numbers show as typed, each after its prompt.
      for (const value of Object.values(row.fields)) {
        assert.ok(pageRun.shown.includes(value + '\n'), value);
      }
      await page.close();
    });
  }

  it("a finished run's address, opened in another page, gives the same transcript", async () => {
    for (const lines of [['10000000', '365', '23', '2', '0'], ['1000 365 23 2', '0'],
                         ['500', '09', '3', 'x']]) {
      const page = await openPage();
      const first = await runRow(page, {lines});
      const address = await page.getAttribute('#share-link', 'href');
      assert.match(address, new RegExp(`secondo=${kFixedSeconds}$`), address);
      await page.close();
      // The other page's clock is not fixed: the address alone gives the second.
      const again = await openPage(kViewport, {hash: new URL(address).hash, fixClock: false});
      await answerClosingPrompt(again);
      assert.equal((await transcriptParts(again)).stdout, first.stdout, lines.join(' | '));
      assert.equal(await again.getAttribute('#share-link', 'href'), address);
      await again.close();
    }
  });

  it('copies the address and the result line, and downloads the bytes shown', async () => {
    const row = {fields: {prove: '1000', N: '365', K: '23', Z: '2'}, second: 1772366400};
    const page = await openPage(kViewport, {hash: sharedHash(row.fields, row.second),
                                            fixClock: false});
    await answerClosingPrompt(page);
    await page.screenshot({path: kSharedScreenshot});
    const shown = await transcriptParts(page);
    const linux = runLinuxProgram([...Object.values(row.fields), '0'], false, row.second);
    assert.equal(shown.stdout, linux.stdout);

    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click('#download-transcript')]);
    const bytes = fs.readFileSync(await download.path());
    assert.equal(download.suggestedFilename(), `coincidenze-${row.second}.txt`);
    assert.ok(bytes.equals(Buffer.from(shown.shown, 'utf8')), 'the file is the transcript shown');

    // The copies, read back from the clipboard.
    await page.click('#copy-link');
    await page.waitForSelector('#copied:has-text("copiato")');
    const address = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(address, await page.getAttribute('#share-link', 'href'));
    assert.ok(address.endsWith(sharedHash(row.fields, row.second)), address);
    await page.click('#copy-result');
    await page.waitForSelector('#copied:has-text("Risultato")');
    const result = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(result, /^La frequenza .*$/m.exec(linux.stdout)[0]);
    await page.close();
  });
});

describe('progress', () => {
  it('a run of several seconds shows a growing bar, and its transcript is the same', async () => {
    const row = {fields: {prove: '60000000', N: '365', K: '23', Z: '2'}, second: 1772366400};
    const page = await openPage(kViewport, {hash: sharedHash(row.fields, row.second),
                                            fixClock: false});
    await page.waitForSelector('#progress:not([hidden])', {timeout: kRunTimeoutMs});
    const seen = [];
    while (await page.isVisible('#progress')) {
      seen.push(await page.evaluate(() => ({
        value: document.getElementById('progress-bar').value,
        text: document.getElementById('progress-text').textContent,
      })));
      await page.waitForTimeout(200);
    }
    assert.ok(seen.length >= 2, JSON.stringify(seen));
    for (let at = 1; at < seen.length; ++at) {
      assert.ok(seen[at].value >= seen[at - 1].value, JSON.stringify(seen));
    }
    assert.ok(seen.at(-1).value > seen[0].value, JSON.stringify(seen));
    assert.match(seen[0].text, /^\d+% delle prove, circa \d+ (s|min \d+ s) alla fine$/);
    await answerClosingPrompt(page);
    const linux = runLinuxProgram([...Object.values(row.fields), '0'], false, row.second);
    assert.equal((await transcriptParts(page)).stdout, linux.stdout);
    await page.close();
  });
});

describe('the console as a person expects', () => {
  it('a click on the console then typing reaches the program; the up arrow brings back the line',
     async () => {
    const page = await openPage();
    await waitUntilReading(page);
    await page.click('h1');  // the focus leaves the field
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'line');
    await page.click('#transcript');
    await page.keyboard.type('1000 365 23 2');
    await page.keyboard.press('Enter');
    await waitUntilReading(page);
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.inputValue('#line'), '1000 365 23 2');
    await page.fill('#line', '0');
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    assertSameAsLinux(
        {...(await transcriptParts(page)), status: await exitStatus(page)},
        {lines: ['1000 365 23 2', '0']});
    // Earlier runs stay above the new one.
    await page.click('#restart');
    await waitUntilReading(page);
    assert.equal(await page.locator('.earlier-run').count(), 1);
    assert.match(await page.textContent('.earlier-run'), /La frequenza .* 1000 =/);
    await page.close();
  });

  it('at 200% zoom, while the program counts, "Ferma" and the busy sign are in view and the ' +
     'field is hidden; a reload asks first', async () => {
    const page = await openPage(kZoomedViewport);
    assert.equal(await page.isVisible('#stop'), false, 'Ferma before any count');
    for (const line of ['2000000000', '365', '23', '2']) {
      await typeLine(page, line);
    }
    await page.waitForSelector('#state.busy', {timeout: kRunTimeoutMs});
    for (const scrolledTo of [0, 1e6]) {
      await page.evaluate((y) => window.scrollTo(0, y), scrolledTo);
      for (const selector of ['#stop', '#state']) {
        const box = await page.locator(selector).boundingBox();
        assert.ok(box && box.y >= 0 && box.y + box.height <= kZoomedViewport.height,
                  `${selector} at ${JSON.stringify(box)}, scrolled to ${scrolledTo}`);
      }
    }
    assert.equal(await page.isVisible('#line'), false, 'the field while counting');
    const dialog = new Promise((resolve) => page.once('dialog', async (shown) => {
      resolve(shown.type());
      await shown.dismiss();
    }));
    await page.close({runBeforeUnload: true});
    assert.equal(await dialog, 'beforeunload');
    await page.click('#stop');
    await waitForEnd(page);
    await page.close();
  });
});

describe('axe-core finds no violation', () => {
  async function expectNoViolation(page, when) {
    if (!(await page.evaluate(() => 'axe' in window))) {
      await page.addScriptTag({content: kAxeSource});
    }
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({colorScheme});
      const violations = await page.evaluate(async () => (await window.axe.run()).violations.map(
          (violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
      assert.deepEqual(violations, [], `${when}, ${colorScheme} theme`);
    }
  }

  it('idle, counting and finished, in both themes', async () => {
    const page = await openPage();
    await waitUntilReading(page);
    await expectNoViolation(page, 'idle');
    await page.evaluate(() => window.location.hash = 'prove=60000000&N=365&K=23&Z=2&secondo=5');
    await page.waitForSelector('#progress:not([hidden])', {timeout: kRunTimeoutMs});
    await expectNoViolation(page, 'counting');
    await answerClosingPrompt(page);
    await expectNoViolation(page, 'finished');
    await page.close();
  });
});

describe('a browser without WebAssembly SIMD', () => {
  it('is told, in Italian, which browsers run the page', async () => {
    const profileWithout = fs.mkdtempSync(path.join(os.tmpdir(), 'coincidenze-chromium-'));
    const without = await chromium.launchPersistentContext(profileWithout, {
      executablePath: kChromium,
      headless: true,
      viewport: kViewport,
      args: [...kBrowserArguments, '--js-flags=--no-enable-sse4-1'],
    });
    try {
      const page = await openPage(kViewport, {context: without});
      await page.waitForSelector('#no-simd:not([hidden])', {timeout: kRunTimeoutMs});
      assert.match(await page.textContent('#no-simd'),
                   /SIMD.*Chrome.*91.*Firefox.*89.*Safari.*16\.4/s);
      assert.equal(await page.isVisible('#console'), false);
    } finally {
      await without.close();
      fs.rmSync(profileWithout, {recursive: true, force: true});
    }
  });
});

describe('the page itself', () => {
  it('fits a phone and follows the light or dark theme', async () => {
    const page = await openPage(kPhoneViewport);
    await runRow(page, kTranscriptRows[1]);
    const overflow = await page.evaluate(
        () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(overflow, 0, 'the page is wider than the phone');
    const lightness = () => page.evaluate(() => {
      const [red, green, blue] =
          getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number);
      return (red + green + blue) / (3 * 255);
    });
    await page.emulateMedia({colorScheme: 'dark'});
    assert.ok(await lightness() < 0.2, 'dark theme');
    await page.screenshot({path: kPhoneScreenshot});
    // The field is large enough that a phone does not zoom in on it, and asks for digits.
    const field = await page.evaluate(() => {
      const line = document.getElementById('line');
      return {size: parseFloat(getComputedStyle(line).fontSize), mode: line.inputMode};
    });
    assert.ok(field.size >= 16, `the field's text is ${field.size} px`);
    assert.equal(field.mode, 'numeric');
    await page.emulateMedia({colorScheme: 'light'});
    assert.ok(await lightness() > 0.8, 'light theme');
    assert.equal(await page.getAttribute('#transcript', 'aria-live'), 'polite');
    await page.close();
  });

  it('a screenshot of a finished run: the size asked for, and not blank', async () => {
    const page = await openPage();
    await runRow(page, kTranscriptRows[0]);
    const png = await page.screenshot({path: kScreenshot});
    // A PNG's IHDR chunk gives its width and height, big-endian, at bytes 16 and 20.
    assert.equal(png.readUInt32BE(16), kViewport.width);
    assert.equal(png.readUInt32BE(20), kViewport.height);
    // Drawn back in the browser: a page with text has many pixels unlike the background.
    const inked = await page.evaluate(async (dataUrl) => {
      const image = new Image();
      image.src = dataUrl;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      let differing = 0;
      for (let at = 0; at < pixels.length; at += 4) {
        differing += pixels[at] !== pixels[0] || pixels[at + 1] !== pixels[1] ||
            pixels[at + 2] !== pixels[2];
      }
      return differing / (pixels.length / 4);
    }, 'data:image/png;base64,' + png.toString('base64'));
    assert.ok(inked > 0.05, `only ${inked} of the pixels differ from the background`);
    await page.close();
  });

  it('links to the guide, converted to a page in Italian, and to the licence', async () => {
    const page = await openPage();
    await waitUntilReading(page);
    await page.click('a[href="guida.html"]');
    assert.equal(await page.textContent('h1'), "coincidenze: guida all'uso");
    assert.equal(await page.getAttribute('html', 'lang'), 'it');
    assert.ok(await page.locator('table').count() > 0, 'the tables of the guide');
    await page.goBack();
    await page.click('a[href="LICENSE"]');
    assert.match(await page.textContent('body'), /MIT License|Permission is hereby granted/);
    await page.close();
  });

  it('asks for nothing over the network and sets no cookie', async () => {
    assert.ok(requests.length > 0);
    const elsewhere = requests.filter((url) => !/^(file|blob|data):/.test(url));
    assert.deepEqual(elsewhere, []);
    assert.deepEqual(await browser.cookies(), []);
  });
});
