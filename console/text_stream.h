// The console's text streams, on both kinds of platform: where text lines end with carriage
// return and line feed, every line feed written goes out as CR LF, carriage returns are dropped
// from the input and a byte 0x1A ends it; elsewhere bytes pass unchanged.
#pragma once

#include "console/byte_reader.h"
#include "console/console_output.h"

namespace coincidenze {

// A source that reads text through `raw`: where crlf_lines, without its carriage returns and
// ending at the first 0x1A.
ByteSource text_source(ByteSource raw, bool crlf_lines);

// A sink that writes text through `raw`, each line feed as CR LF when crlf_lines.
ByteSink text_sink(ByteSink raw, bool crlf_lines);

}  // namespace coincidenze
