/*
 * Builds a CR LF line from two calls of Write.
 */
#include "platform/files/writing/byte_sink.h"

namespace vh::files {

void ByteSink::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

}  // namespace vh::files
