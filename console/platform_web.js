// The worker's start of the program (given to emcc with --pre-js; see platform_web.cpp for the
// messages). The program's reads set its stack aside (Asyncify), so main returns to Emscripten's
// own start at the first read, with no status; started through ccall's async mode instead, its
// status comes when main has really returned, and goes to the page.
Module['onRuntimeInitialized'] = function () {
  Module['ccall']('main', 'number', ['number', 'number'], [0, 0], {async: true})
      .then(function (status) { postMessage({exit: status}); });
};
Module['onAbort'] = function (what) { postMessage({abort: String(what)}); };
