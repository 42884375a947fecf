// The page's side of coincidenze: starts the program in a Web Worker, shows in the transcript what
// it writes, sends it the lines the user types, and ends it on "Ferma". The messages between the
// two are set out in console/platform_web.cpp; the worker's script is the text that
// coincidenze.js holds, made into a blob, since a page opened from a file may not start a worker
// from a file.
'use strict';

(() => {
  const kStandardError = 2;
  // The busy sign shows only when the program has computed this long without asking for input,
  // so that it does not flash, nor is announced, at every prompt.
  const kBusySignDelayMs = 150;

  const consoleBox = document.getElementById('console');
  const transcript = document.getElementById('transcript');
  const line = document.getElementById('line');
  const state = document.getElementById('state');
  const stopButton = document.getElementById('stop');
  const restartButton = document.getElementById('restart');
  const encoder = new TextEncoder();

  const workerUrl = URL.createObjectURL(
      new Blob([coincidenzeWorkerSource], {type: 'text/javascript'}));

  // The program that runs: its worker, the typed bytes it has not read yet, and how many bytes
  // its pending read takes (0 when it is not reading). Null when no program runs.
  let run = null;

  function showState(text, busy) {
    state.textContent = text;
    state.classList.toggle('busy', busy);
  }

  function append(text, element) {
    if (element) {
      element.textContent = text;
      transcript.append(element);
    } else {
      transcript.append(text);
    }
    line.scrollIntoView({block: 'nearest'});
  }

  function appendOutput(stream, bytes) {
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

  // The console is marked while the program waits for a line: the style shows where to type.
  function showReading(reading) {
    consoleBox.classList.toggle('reading', reading);
  }

  function markBusy() {
    showReading(false);
    clearTimeout(run.busyTimer);
    const current = run;
    run.busyTimer = setTimeout(() => {
      if (run === current) {
        showState('Sto calcolando…', true);
      }
    }, kBusySignDelayMs);
  }

  function markWaiting() {
    clearTimeout(run.busyTimer);
    showState('', false);
    showReading(true);
    // The next keystroke goes to the line, unless the user has gone to a button on purpose.
    if (document.activeElement === document.body || document.activeElement === line) {
      line.focus();
    }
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
    run.worker.postMessage({bytes});
    markBusy();
  }

  function finish(text) {
    clearTimeout(run.busyTimer);
    showReading(false);
    run.worker.terminate();
    run = null;
    showState(text, false);
    line.hidden = true;
    stopButton.hidden = true;
    restartButton.hidden = false;
    restartButton.focus();
  }

  function receive(message) {
    if ('stream' in message) {
      appendOutput(message.stream, message.bytes);
    } else if ('read' in message) {
      run.readSize = message.read;
      if (run.typed.length > 0) {
        answerRead();
      } else {
        markWaiting();
      }
    } else if ('exit' in message) {
      finish(`Programma terminato, stato di uscita ${message.exit}.`);
    } else if ('abort' in message) {
      finish(`Programma interrotto: ${message.abort}`);
    }
  }

  function start() {
    transcript.textContent = '';
    const worker = new Worker(workerUrl);
    run = {
      worker,
      typed: [],
      readSize: 0,
      busyTimer: 0,
      decoders: {1: new TextDecoder(), 2: new TextDecoder()},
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
    line.hidden = false;
    line.value = '';
    stopButton.hidden = false;
    restartButton.hidden = true;
    markBusy();
    line.focus();
  }

  // Enter sends the line and its line feed, as a terminal does; the transcript shows them where
  // a terminal would echo them.
  line.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || run === null) {
      return;
    }
    event.preventDefault();
    const typed = line.value + '\n';
    line.value = '';
    append(typed, document.createElement('kbd'));
    run.typed.push(encoder.encode(typed));
    answerRead();
  });

  stopButton.addEventListener('click', () => {
    if (run !== null) {
      finish('Programma fermato.');
    }
  });

  restartButton.addEventListener('click', start);

  start();
})();
