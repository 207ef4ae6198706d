// Where the reads take their lines from: the console, or a script in tests.
#pragma once

#include <string>

namespace kalven::textio {

class LineSource {
 public:
  // Takes the next line into `line`; false at the end of input.
  virtual bool next_line(std::string& line) = 0;

 protected:
  ~LineSource() = default;
};

}  // namespace kalven::textio
