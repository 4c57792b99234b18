// Texts in other encodings than UTF-8 and code page 437, converted through
// the system's iconv (encoding_detection.h tells which one a text is in).
#pragma once

#include <cstdint>
#include <iconv.h>
#include <span>
#include <string>
#include <vector>

namespace config_tool {

// A converter of the system's iconv from the encoding `from` to `to`, closed
// when it goes.
class IconvConverter {
  public:
    IconvConverter(const char* to, const std::string& from)
        : handle_(iconv_open(to, from.c_str())) {}
    ~IconvConverter() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return handle_; }

  private:
    iconv_t handle_;
};

// Whether the system's iconv converts from `name` (latin1, cp1252, cp850...).
bool iconvKnows(const std::string& name);

// `source` in the encoding `name`, as UTF-8. Throws Failure naming the line
// and column (in `file`) of the first bytes that are not of that encoding.
std::vector<uint8_t> convertToUtf8(std::span<const uint8_t> source, const std::string& name,
                                   const std::string& file);

} // namespace config_tool
