// The first parallel printer on Linux: the device or file that READER_PRINTER
// names, else /dev/lp0. One byte per call, never blocking the reader for more
// than the time-out, and a byte reported as not taken was not written.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

class PrinterPort {
  public:
    // `createIfMissing`: a file the user named is created when it is missing; the
    // default device never is.
    PrinterPort(std::string path, bool createIfMissing, uint32_t timeoutMs = 3000);
    ~PrinterPort();
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    // Sends one byte; returns the PC printer status byte: 90h (not busy,
    // selected) when it was taken, else 01h time-out, 08h I/O error or 20h out of
    // paper. A signal that ends the reader ends the wait early; the byte then
    // counts as timed out and was not written.
    uint8_t print(uint8_t byte);

    // Lets the device go, so it is not held between jobs.
    void close();

    // The printer from the environment: READER_PRINTER, else /dev/lp0.
    static PrinterPort fromEnvironment();

  private:
    bool open();
    uint8_t portStatus() const;
    std::string path_;
    bool createIfMissing_;
    uint32_t timeoutMs_;
    int descriptor_ = -1;
};

inline constexpr uint8_t printerReady = 0x90;

} // namespace terminal
