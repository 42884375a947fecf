// The page in Debian's Chromium, headless, driven by playwright-core, typed at with the keyboard as
// a person would: for a table of inputs its transcript is, byte for byte, what the Linux program
// prints for the same input at the same second; Ferma ends a long run at once and the page starts
// again; the page asks for nothing over the network, sets no cookie, fits a phone and follows the
// system's theme; a screenshot of a finished run is written and looked at.
//
// Run by CTest (tests/CMakeLists.txt) with node's test runner and these variables:
//   COINCIDENZE_PAGE         the page's index.html (build-web/page/index.html)
//   COINCIDENZE_PROGRAM      the Linux program
//   COINCIDENZE_FIXED_CLOCK  the stand-in for time() preloaded into it (tests/console/fixed_clock.cpp)
//   COINCIDENZE_CHROMIUM     the browser (/usr/bin/chromium)
//   COINCIDENZE_SCREENSHOT   where the screenshot goes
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

// The second fixed_clock.cpp gives the Linux program: 2025-12-16 00:00:00 UTC.
const kFixedSeconds = 1765843200;
// The Linux program's address space for the refused sample buffer: 2 GB, where the page's
// WebAssembly cannot go beyond 4 GiB in all.
const kRefusingAddressSpaceKiB = 2000000;
const kViewport = {width: 1280, height: 720};
const kPhoneViewport = {width: 360, height: 740};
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

let browser;
let profile;
const requests = [];

// What the Linux program writes for the typed lines, with its clock fixed.
function runLinuxProgram(lines, refused) {
  const input = lines.map((line) => line + '\n').join('');
  const command = refused ? 'ulimit -v ' + kRefusingAddressSpaceKiB + ' && exec "$0"' : 'exec "$0"';
  const run = childProcess.spawnSync('bash', ['-c', command, kProgram], {
    input,
    env: {...process.env, LD_PRELOAD: kFixedClock},
    encoding: 'latin1',
  });
  return {stdout: run.stdout, stderr: run.stderr, status: run.status};
}

// Opens the page; every worker it starts reads the fixed second from its clock. The program
// reads the clock only after the fourth number, which the tests type after this has run.
async function openPage(viewport = kViewport) {
  const page = await browser.newPage({viewport});
  const clocksFixed = [];
  page.on('worker', (worker) => {
    clocksFixed.push(worker.evaluate((seconds) => {
      Date.now = () => seconds * 1000;
    }, kFixedSeconds));
  });
  page.fixClocks = () => Promise.all(clocksFixed);
  await page.goto(kPage);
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

async function exitStatus(page) {
  const state = await page.textContent('#state');
  const status = /stato di uscita (\d+)\./.exec(state);
  assert.ok(status, `the page does not give the exit status: "${state}"`);
  return Number(status[1]);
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
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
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

  it('asks for nothing over the network and sets no cookie', async () => {
    assert.ok(requests.length > 0);
    const elsewhere = requests.filter((url) => !/^(file|blob|data):/.test(url));
    assert.deepEqual(elsewhere, []);
    assert.deepEqual(await browser.cookies(), []);
  });
});
