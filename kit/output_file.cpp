#include "kit/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace kalven::kit {
namespace {

std::runtime_error file_error(const std::string& path, int error) {
  return std::runtime_error("cannot write '" + path + "': " + std::strerror(error));
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

void publish_file(const std::string& path, const std::function<void(const std::string&)>& write_to) {
  const std::filesystem::path target(path);
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw file_error(path, errno);
  const mode_t mask = ::umask(0);  // a new file gets the usual permissions, not mkstemp's 0600
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  try {
    write_to(temporary);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw file_error(path, errno);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
}

void write_output(const std::string& path, const std::string& bytes) {
  if (path.empty()) {
    if (!write_all(STDOUT_FILENO, bytes)) throw file_error("standard output", errno);
    return;
  }
  publish_file(path, [&](const std::string& temporary) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw file_error(path, errno);
    const bool written = write_all(fd, bytes);
    const int error = errno;
    if (::close(fd) != 0 || !written) throw file_error(path, written ? errno : error);
  });
}

}  // namespace kalven::kit
