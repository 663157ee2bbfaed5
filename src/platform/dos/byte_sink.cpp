/*
 * Builds WriteLine from two calls of the sink's own Write.
 */
#include "platform/dos/byte_sink.h"

namespace vh::dos {

void ByteSink::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

}  // namespace vh::dos
