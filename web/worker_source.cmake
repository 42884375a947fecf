# Writes PAGE_SCRIPT, a script that sets coincidenzeWorkerSource to the text of WORKER_SCRIPT as a
# JavaScript string: page.js makes a worker of it from a blob, which a page opened from a file may
# do, where loading a worker's script from a file is refused.
# Run as: cmake -DWORKER_SCRIPT=<emscripten output> -DPAGE_SCRIPT=<file to write> -P worker_source.cmake
file(READ ${WORKER_SCRIPT} text)
# Backslashes first, so that those added after are not doubled.
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\r" "\\r" text "${text}")
string(REPLACE "\n" "\\n" text "${text}")
file(WRITE ${PAGE_SCRIPT}
     "// The coincidenze program, built by Emscripten: the text of its Web Worker's script.\n"
     "var coincidenzeWorkerSource = \"${text}\";\n")
