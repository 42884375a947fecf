// The page's side of coincidenze: starts the program in a Web Worker, shows in the transcript what
// it writes, sends it the lines the user types, and ends it on "Ferma". Around the program, and
// never instead of its words: a progress bar fed by the engine's reports, runs that an address
// repeats (the four numbers and the clock's second after "#"), the finished run's link, result
// line and transcript to copy or download, and earlier runs kept above the current one. The
// messages between page and worker are set out in console/platform_web.cpp; the worker's script is
// the text that coincidenze.js holds, made into a blob, since a page opened from a file may not
// start a worker from a file.
'use strict';

(() => {
  const kStandardError = 2;
  const kOutOfMemoryStatus = 3;
  // The busy sign shows only when the program has computed this long without asking for input,
  // so that it does not flash, nor is announced, at every prompt.
  const kBusySignDelayMs = 150;
  // The progress bar shows once a count has run this long and is expected to run longer than
  // about a second in all.
  const kProgressAfterMs = 400;
  const kProgressForRunsOfMs = 1000;
  // The address's names for the four numbers, in the order the program asks for them, and for
  // the clock's second.
  const kNumberNames = ['prove', 'N', 'K', 'Z'];
  const kSecondName = 'secondo';
  const kResultLine = /^La frequenza .*$/m;
  // A module of one function that uses a SIMD instruction (i8x16.splat, i8x16.popcnt): it
  // validates only where the browser runs WebAssembly's SIMD, which the program is built with.
  const kSimdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // a type: () -> v128
    0x03, 0x02, 0x01, 0x00,                          // one function of that type
    0x0a, 0x0a, 0x01, 0x08, 0x00,                    // its body, no locals:
    0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b,        // i32.const 0, splat, popcnt, end
  ]);

  const consoleBox = document.getElementById('console');
  const earlier = document.getElementById('earlier');
  const transcript = document.getElementById('transcript');
  const line = document.getElementById('line');
  const state = document.getElementById('state');
  const progress = document.getElementById('progress');
  const progressBar = document.getElementById('progress-bar');
  const progressText = document.getElementById('progress-text');
  const stopButton = document.getElementById('stop');
  const restartButton = document.getElementById('restart');
  const share = document.getElementById('share');
  const shareLink = document.getElementById('share-link');
  const copied = document.getElementById('copied');
  const encoder = new TextEncoder();

  // The program that runs: its worker, the typed bytes it has not read yet, how many bytes its
  // pending read takes (0 when it is not reading), the lines still to type for it (from the
  // address), every byte shown in order (for the download), the input it had read when it read
  // the clock, and the second it read. Null when no program runs.
  let run = null;
  // The finished run, for the buttons that copy it; and the last line typed, for the up arrow.
  let finished = null;
  let lastLine = '';

  function showState(text, busy) {
    state.textContent = text;
    state.classList.toggle('busy', busy);
  }

  // The console's last line in view, above the controls held at the window's foot: the field,
  // or while it is hidden the console's end.
  function scrollToEnd() {
    if (line.hidden) {
      consoleBox.scrollIntoView({block: 'end'});
    } else {
      line.scrollIntoView({block: 'nearest'});
    }
  }

  function append(text, element) {
    if (element) {
      element.textContent = text;
      transcript.append(element);
    } else {
      transcript.append(text);
    }
    scrollToEnd();
  }

  function appendOutput(stream, bytes) {
    run.shownBytes.push(bytes);
    const text = run.decoders[stream].decode(bytes, {stream: true});
    if (text === '') {
      return;
    }
    if (stream === kStandardError) {
      const error = document.createElement('span');
      error.className = 'stderr';
      append(text, error);
    } else {
      append(text);
    }
  }

  // The typed line and its line feed, shown where a terminal would echo them.
  function appendTyped(bytes) {
    run.shownBytes.push(bytes);
    append(new TextDecoder().decode(bytes), document.createElement('kbd'));
  }

  // The field shows only while the program waits for a line; the console is then marked, and
  // the style shows where to type.
  function showReading(reading) {
    consoleBox.classList.toggle('reading', reading);
    if (reading) {
      line.hidden = false;
    }
  }

  // Hides the field while the program computes. Its focus goes to the console, so that the next
  // Tab reaches "Ferma" and the field has it back at the next prompt.
  function hideLine() {
    if (document.activeElement === line) {
      consoleBox.focus({preventScroll: true});
    }
    line.hidden = true;
  }

  function markBusy() {
    showReading(false);
    clearTimeout(run.busyTimer);
    const current = run;
    run.busyTimer = setTimeout(() => {
      if (run !== current) {
        return;
      }
      hideLine();
      if (run.counting) {
        showState('Sto calcolando…', true);
        stopButton.hidden = false;
      }
    }, kBusySignDelayMs);
  }

  function markWaiting() {
    clearTimeout(run.busyTimer);
    run.counting = false;
    showState('', false);
    stopButton.hidden = true;
    progress.hidden = true;
    showReading(true);
    // The next keystroke goes to the line, unless the user has gone to a button on purpose.
    const focus = document.activeElement;
    if (focus === document.body || focus === line || focus === consoleBox) {
      line.focus({preventScroll: true});
    }
    scrollToEnd();
  }

  // Answers the pending read with the first typed bytes not yet read, when there are both.
  function answerRead() {
    if (run.readSize === 0 || run.typed.length === 0) {
      return;
    }
    const head = run.typed[0];
    const bytes = head.slice(0, run.readSize);
    if (bytes.length === head.length) {
      run.typed.shift();
    } else {
      run.typed[0] = head.slice(bytes.length);
    }
    run.readSize = 0;
    if (run.second === null) {
      run.readBeforeClock += new TextDecoder().decode(bytes);
    }
    run.worker.postMessage({bytes});
    markBusy();
  }

  // Sends a line as if typed: shown, then read.
  function sendLine(text) {
    const bytes = encoder.encode(text + '\n');
    appendTyped(bytes);
    run.typed.push(bytes);
    answerRead();
  }

  function formatSeconds(seconds) {
    if (seconds < 60) {
      return `${Math.max(1, Math.round(seconds))} s`;
    }
    const minutes = Math.floor(seconds / 60);
    return `${minutes} min ${Math.round(seconds - 60 * minutes)} s`;
  }

  function showProgress(done, trials) {
    const elapsedMs = performance.now() - run.countStart;
    if (done <= 0 || trials <= 0 || elapsedMs < kProgressAfterMs ||
        elapsedMs * trials / done < kProgressForRunsOfMs) {
      return;
    }
    const share = Math.min(done / trials, 1);
    const leftSeconds = elapsedMs * (trials - done) / done / 1000;
    progressBar.value = share;
    progressText.textContent =
        `${Math.floor(share * 100)}% delle prove, circa ${formatSeconds(leftSeconds)} alla fine`;
    progress.hidden = false;
  }

  // The numbers of the run, as the address carries them: the words the program had read when it
  // read the clock (or, when it never did, all it read), the first four; and the second.
  function runAddress(ended) {
    const words = ended.readBeforeClock.split(/\s+/).filter((word) => word !== '');
    const fields = new URLSearchParams();
    words.slice(0, kNumberNames.length).forEach((word, at) => fields.set(kNumberNames[at], word));
    if (ended.second !== null) {
      fields.set(kSecondName, String(ended.second));
    }
    const address = new URL(location.href);
    address.hash = fields.toString();
    return address.href;
  }

  // Offers the finished run's address, result line and transcript.
  function offerRun(ended) {
    const stdout = ended.decodedOutput;
    const result = kResultLine.exec(stdout);
    finished = {
      address: runAddress(ended),
      result: result ? result[0] : null,
      text: transcript.textContent,
      bytes: ended.shownBytes,
      second: ended.second,
    };
    shareLink.href = finished.address;
    document.getElementById('copy-result').hidden = finished.result === null;
    copied.textContent = '';
    share.hidden = false;
    share.scrollIntoView({block: 'nearest'});
  }

  function finish(text, status) {
    clearTimeout(run.busyTimer);
    showReading(false);
    run.worker.terminate();
    const ended = run;
    run = null;
    showState(text, false);
    if (status === undefined) {
      delete consoleBox.dataset.exitStatus;
    } else {
      consoleBox.dataset.exitStatus = String(status);
    }
    line.hidden = true;
    stopButton.hidden = true;
    progress.hidden = true;
    restartButton.hidden = false;
    restartButton.focus({preventScroll: true});
    offerRun(ended);
  }

  // Where the program's reading of the four numbers stopped at text that is not a number, in
  // the words of the guide's "Le risposte" (a number: spaces first, a sign, then digits, after 0x
  // hexadecimal ones, after a leading 0 octal ones; it ends at the first character that is not
  // its digit); null when it read all four. Only the page's note: the program's words stand.
  function unreadAnswers(text) {
    const number = /^[+-]?(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)/;
    let rest = text;
    for (let answer = 0; answer < kNumberNames.length; ++answer) {
      rest = rest.replace(/^\s+/, '');
      const read = /^[+-]?0[xX](?![0-9a-fA-F])/.test(rest) ? null : number.exec(rest);
      if (rest === '') {
        return null;  // the input ended; the page never ends it
      }
      if (read === null) {
        return {answer, found: /^\S+/.exec(rest)[0]};
      }
      rest = rest.slice(read[0].length);
    }
    return null;
  }

  function ended(status, readBeforeClock) {
    if (status === kOutOfMemoryStatus) {
      return 'Programma terminato. Il browser non ha potuto dargli la memoria per le K ' +
             'estrazioni di una prova (una pagina ne ha al più 4 GiB): le parole inglesi qui ' +
             'sopra lo dicono a modo loro.';
    }
    const unread = unreadAnswers(readBeforeClock);
    if (unread !== null) {
      const names = ['le prove', 'N', 'K', 'Z'].slice(unread.answer);
      const listed = names.length === 1 ? names[0] :
                                          `${names.slice(0, -1).join(', ')} e ${names.at(-1)}`;
      return `Programma terminato. «${unread.found}» non è un numero: da lì il programma non ha ` +
             `letto altro, e ${listed} ${names.length === 1 ? 'vale' : 'valgono'} 0 (la guida ` +
             'lo spiega in «Le risposte»).';
    }
    return 'Programma terminato.';
  }

  function receive(message) {
    if ('stream' in message) {
      if (message.stream !== kStandardError) {
        run.decodedOutput += new TextDecoder().decode(message.bytes);
      }
      appendOutput(message.stream, message.bytes);
    } else if ('read' in message) {
      run.readSize = message.read;
      if (run.typed.length === 0 && run.toType.length > 0) {
        sendLine(run.toType.shift());
      } else if (run.typed.length > 0) {
        answerRead();
      } else {
        markWaiting();
      }
    } else if ('clock' in message) {
      run.second = message.clock;
      run.counting = true;
      run.countStart = performance.now();
    } else if ('progress' in message) {
      showProgress(message.progress, message.trials);
    } else if ('exit' in message) {
      finish(ended(message.exit, run.readBeforeClock), message.exit);
    } else if ('abort' in message) {
      finish(`Programma interrotto: ${message.abort}`);
    }
  }

  // A shared run's numbers and second, from the address; nothing when it carries none.
  function sharedRun() {
    const fields = new URLSearchParams(location.hash.replace(/^#/, ''));
    const lines = [];
    for (const name of kNumberNames) {
      const value = fields.get(name);
      if (value === null || !/^[^\s]{1,64}$/.test(value)) {
        break;
      }
      lines.push(value);
    }
    const second = fields.get(kSecondName);
    if (lines.length === 0) {
      return null;
    }
    return {lines, second: second !== null && /^\d{1,15}$/.test(second) ? Number(second) : null};
  }

  // Moves the finished run's transcript above the console, where it stays.
  function keepEarlierRun() {
    if (!transcript.hasChildNodes()) {
      return;
    }
    const kept = document.createElement('pre');
    kept.className = 'earlier-run';
    kept.append(...transcript.childNodes);
    earlier.append(kept);
  }

  function start(shared) {
    keepEarlierRun();
    share.hidden = true;
    finished = null;
    delete consoleBox.dataset.exitStatus;
    // The worker's script, after the second that its clock gives when a shared run fixes it.
    const parts = [coincidenzeWorkerSource];
    if (shared && shared.second !== null) {
      parts.unshift(`self.coincidenzeClockSecond = ${shared.second};\n`);
    }
    const worker = new Worker(URL.createObjectURL(new Blob(parts, {type: 'text/javascript'})));
    run = {
      worker,
      typed: [],
      readSize: 0,
      busyTimer: 0,
      decoders: {1: new TextDecoder(), 2: new TextDecoder()},
      decodedOutput: '',
      toType: shared ? [...shared.lines] : [],
      shownBytes: [],
      readBeforeClock: '',
      second: null,
      counting: false,
      countStart: 0,
    };
    const current = run;
    worker.onmessage = (event) => {
      if (run === current) {
        receive(event.data);
      }
    };
    worker.onerror = (event) => {
      if (run === current) {
        finish(`Programma interrotto: ${event.message}`);
      }
    };
    line.value = '';
    stopButton.hidden = true;
    restartButton.hidden = true;
    showState('', false);
    markBusy();
  }

  // Enter sends the line and its line feed, as a terminal does; the up arrow brings back the
  // last line sent.
  line.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowUp' && lastLine !== '') {
      event.preventDefault();
      line.value = lastLine;
      return;
    }
    if (event.key !== 'Enter' || run === null) {
      return;
    }
    event.preventDefault();
    if (line.value !== '') {
      lastLine = line.value;
    }
    const typed = line.value;
    line.value = '';
    sendLine(typed);
  });

  // A click anywhere in the console puts the cursor in the field, unless it selected text.
  consoleBox.addEventListener('click', () => {
    if (!line.hidden && document.getSelection().isCollapsed) {
      line.focus({preventScroll: true});
    }
  });

  stopButton.addEventListener('click', () => {
    if (run !== null) {
      finish('Programma fermato.');
    }
  });

  restartButton.addEventListener('click', () => {
    // A fresh run: the address no longer names the shared one.
    if (location.hash !== '') {
      history.replaceState(null, '', location.href.replace(/#.*$/, ''));
    }
    start(null);
  });

  // A shared address pasted into this page's bar starts its run, as loading it would.
  window.addEventListener('hashchange', () => {
    const shared = sharedRun();
    if (shared !== null) {
      if (run !== null) {
        finish('Programma fermato.');
      }
      start(shared);
    }
  });

  // A reload or a close would throw away a count under way: the browser asks first.
  window.addEventListener('beforeunload', (event) => {
    if (run !== null && run.counting) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  function say(text) {
    copied.textContent = text;
  }

  async function copy(text, copiedText) {
    try {
      await navigator.clipboard.writeText(text);
      say(copiedText);
    } catch {
      // Without the clipboard's permission: the old way, through a selected field.
      const field = document.createElement('textarea');
      field.value = text;
      field.setAttribute('aria-hidden', 'true');
      share.append(field);
      field.select();
      const done = document.execCommand('copy');
      field.remove();
      say(done ? copiedText : 'La copia non è riuscita: il browser non la permette.');
    }
  }

  document.getElementById('copy-link').addEventListener('click', () => {
    copy(finished.address, 'Collegamento copiato.');
  });
  document.getElementById('copy-result').addEventListener('click', () => {
    copy(finished.result, 'Risultato copiato.');
  });
  document.getElementById('copy-transcript').addEventListener('click', () => {
    copy(finished.text, 'Trascrizione copiata.');
  });
  // The file holds the bytes as the program wrote them and as they were typed, in order.
  document.getElementById('download-transcript').addEventListener('click', () => {
    const file = URL.createObjectURL(new Blob(finished.bytes, {type: 'text/plain'}));
    const anchor = document.createElement('a');
    anchor.href = file;
    anchor.download = `coincidenze-${finished.second ?? 'calcolo'}.txt`;
    document.body.append(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(file), 0);
  });

  if (!WebAssembly.validate(kSimdProbe)) {
    document.getElementById('no-simd').hidden = false;
    consoleBox.hidden = true;
    document.getElementById('controls').hidden = true;
    return;
  }
  start(sharedRun());
})();
