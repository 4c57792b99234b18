// Counts with thousands separators (65,535), as the Linux reader writes them.
#include "hosts/windows/files/cut_notice.h"

namespace windows {
namespace {

// Builds the notice in the caller's buffer without allocating: writeCutNotice chains Line's
// adders, which all store through put(), and end() terminates the text. Once the buffer is full,
// further characters are dropped silently, so the returned length counts what was stored, not what
// the whole line would need.
class Line {
  public:
    Line(wchar_t* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    Line& add(const wchar_t* text) {
        for (; *text != L'\0'; ++text) {
            put(*text);
        }
        return *this;
    }

    Line& addName(const wchar_t* name) {
        for (; *name != L'\0'; ++name) {
            put(*name < 0x20 || *name == 0x7F ? L'?' : *name);
        }
        return *this;
    }

    Line& addCount(uint64_t value) {
        // The largest 64-bit value takes 20 digits and 6 commas.
        wchar_t digits[32];
        std::size_t count = 0;
        do {
            // Digits come lowest first, so every fourth slot is a comma: 65535 is stored as
            // `535,56` and written out backwards as `65,535`.
            if (count % 4 == 3) {
                digits[count++] = L',';
            }
            digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0) {
            put(digits[--count]);
        }
        return *this;
    }

    std::size_t end() {
        if (capacity_ > 0) {
            out_[length_] = L'\0';
        }
        return length_;
    }

  private:
    void put(wchar_t character) {
        // Keeps the last place for end()'s zero; adding to the length, rather than subtracting
        // from the capacity, also holds for a capacity of 0.
        if (length_ + 1 < capacity_) {
            out_[length_++] = character;
        }
    }

    wchar_t* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

} // namespace

std::size_t writeCutNotice(wchar_t* out, std::size_t capacity, const wchar_t* name, uint64_t size,
                           uint16_t count, uint16_t shown) {
    Line line(out, capacity);
    line.add(L"READER.EXE: ");
    if (shown == 0) {
        line.add(L"'").addName(name).add(L"' holds ").addCount(size);
        line.add(L" bytes and no line end in the first ").addCount(count);
        line.add(L", which are all the reader reads");
    } else {
        line.add(L"showed the first ").addCount(shown).add(L" of the ").addCount(size);
        line.add(L" bytes of '").addName(name).add(L"': the reader reads ").addCount(count);
        line.add(L" bytes at most and shows them up to the last line end");
    }
    return line.end();
}

} // namespace windows
