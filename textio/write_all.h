// Writing to a file descriptor until every byte is out.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace kalven::textio {

// Writes all bytes, going on after short writes and interrupted calls; false
// when a write fails. Safe inside a signal handler.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace kalven::textio
