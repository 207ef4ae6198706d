// Writing to a file descriptor until every byte is out.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kalven::textio {

// Writes the bytes, going on after short writes and interrupted calls, and
// returns how many were written: fewer than all when a write fails. Safe
// inside a signal handler.
inline size_t write_out(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<size_t>(step);
  }
  return written;
}

// Writes all bytes; false when a write fails. Safe inside a signal handler.
inline bool write_all(int fd, std::string_view bytes) { return write_out(fd, bytes) == bytes.size(); }

}  // namespace kalven::textio
