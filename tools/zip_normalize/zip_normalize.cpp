// The archive is walked from its end: the end-of-central-directory record
// names the central directory, and each central entry names its local header.
// Every read is checked against the archive's size first.
#include "zip_normalize/zip_normalize.h"

#include <cstddef>

namespace zip_normalize {
namespace {

// Overwrites header fields of fixed width where they stand, so no byte moves and the offsets
// stored in the archive stay true. normalize finds the end record, walks the central directory
// and, for each entry, rewrites the central header, its extra fields and then the local header it
// points to. Archive supplies the bounds test and the little-endian access they share. Problems
// travel up as text, and an empty string means success.
constexpr std::uint32_t endSignature = 0x06054B50;
// Signatures are compared as little-endian numbers: 02014B50h stands in the file as 50 4B 01 02.
constexpr std::uint32_t centralSignature = 0x02014B50;
constexpr std::uint32_t localSignature = 0x04034B50;
// Sizes of the fixed parts; names, extra fields and comments come on top.
constexpr std::size_t endSize = 22;
constexpr std::size_t centralSize = 46;
constexpr std::size_t localSize = 30;
constexpr std::size_t maxCommentSize = 0xFFFF;

constexpr std::uint16_t extendedTimestampId = 0x5455; // "UT"
constexpr std::uint16_t unixOwnerId = 0x7875;         // "ux"
constexpr std::uint8_t unixHost = 3;                  // "version made by", high byte

constexpr std::uint32_t typeMask = 0170000;
constexpr std::uint32_t regularFile = 0100000;
constexpr std::uint32_t folder = 0040000;
constexpr std::uint32_t anyExecute = 0111;

// Refers to the caller's vector, so each put changes the archive itself. get and put check
// nothing: the range must have been tested before, with holds or against a block already tested.
struct Archive {
    std::vector<std::uint8_t>& bytes;

    bool holds(std::size_t offset, std::size_t count) const {
        // Written as a subtraction so that a large offset or count read from the archive can't
        // overflow the sum.
        return offset <= bytes.size() && count <= bytes.size() - offset;
    }
    std::uint32_t get(std::size_t offset, int width) const {
        std::uint32_t value = 0;
        for (int index = width - 1; index >= 0; --index) {
            value = value << 8 | bytes[offset + static_cast<std::size_t>(index)];
        }
        return value;
    }
    void put(std::size_t offset, int width, std::uint32_t value) {
        for (int index = 0; index < width; ++index) {
            bytes[offset + static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
            value >>= 8;
        }
    }
};

bool findEnd(const Archive& archive, std::size_t& end) {
    const std::size_t size = archive.bytes.size();
    if (size < endSize) {
        return false;
    }
    const std::size_t lowest =
        size - endSize > maxCommentSize ? size - endSize - maxCommentSize : 0;
    // Starts one too high because the test also decrements: with 100 bytes the first offset tried
    // is 78, the last possible place for 22 bytes, and `lowest` itself is still tried.
    for (std::size_t offset = size - endSize + 1; offset-- > lowest;) {
        // The signature alone could also occur within the archive comment, so the record and the
        // comment length it gives must end exactly at the end of the file.
        if (archive.get(offset, 4) == endSignature &&
            offset + endSize + archive.get(offset + 20, 2) == size) {
            end = offset;
            return true;
        }
    }
    return false;
}

// The extra fields in [start, start + size): times to `epoch`, owners to 0.
std::string normalizeExtra(Archive& archive, std::size_t start, std::size_t size,
                           std::uint32_t epoch) {
    // The callers have checked that the whole block lies in the archive; here each field is held
    // to the block.
    std::size_t offset = start;
    while (offset < start + size) {
        if (start + size - offset < 4) {
            return "an extra field header runs past its block";
        }
        const std::uint32_t id = archive.get(offset, 2);
        const std::size_t length = archive.get(offset + 2, 2);
        const std::size_t data = offset + 4;
        if (length > start + size - data) {
            return "an extra field runs past its block";
        }
        if (id == extendedTimestampId && length >= 1) {
            // A flags byte, then a 4-byte time for each flag bit, as far as
            // the field's length goes (central copies hold the first only).
            for (std::size_t time = data + 1; time + 4 <= data + length; time += 4) {
                archive.put(time, 4, epoch);
            }
        } else if (id == unixOwnerId && length >= 1) {
            // Version 1, then owner and group, each as a size and that many bytes.
            std::size_t field = data + 1;
            // Ends early when the field stops after the owner. Being inside the field is also what
            // keeps the subtraction below from wrapping.
            for (int part = 0; part < 2 && field < data + length; ++part) {
                const std::size_t width = archive.bytes[field];
                if (width > data + length - field - 1) {
                    return "a Unix owner field runs past its length";
                }
                // The stored width is kept and its bytes cleared, so an id of 4 bytes stays 4
                // bytes long.
                for (std::size_t index = 0; index < width; ++index) {
                    archive.bytes[field + 1 + index] = 0;
                }
                field += 1 + width;
            }
        }
        offset = data + length;
    }
    return {};
}

// Keeps the file type and drops all other bits: 0100664 becomes 0100644, 0100775 becomes 0100755.
// One execute bit of any class is enough for 755; a type other than file or folder gets 644.
std::uint32_t normalMode(std::uint32_t mode) {
    const std::uint32_t type = mode & typeMask;
    if (type == folder || (type == regularFile && (mode & anyExecute) != 0)) {
        return type | 0755;
    }
    return type | 0644;
}

std::string normalizeLocal(Archive& archive, std::size_t offset, std::uint32_t dosTime,
                           std::uint32_t epoch) {
    if (!archive.holds(offset, localSize) || archive.get(offset, 4) != localSignature) {
        return "a central entry names no local header";
    }
    // The local header has its own lengths, which may differ from those of the central entry, so
    // they are read again here.
    const std::size_t nameLength = archive.get(offset + 26, 2);
    const std::size_t extraLength = archive.get(offset + 28, 2);
    if (!archive.holds(offset + localSize, nameLength + extraLength)) {
        return "a local header runs past the end";
    }
    // One write covers two fields: the low half of `dosTime` lands in the time at offset 10, the
    // high half in the date at 12.
    archive.put(offset + 10, 4, dosTime);
    return normalizeExtra(archive, offset + localSize + nameLength, extraLength, epoch);
}

} // namespace

std::uint32_t dosDateTime(std::uint32_t epoch) {
    constexpr std::uint32_t firstDosTime = 315532800; // 1980-01-01 00:00:00 UTC
    // Without this, year - 1980 below would wrap for earlier times.
    if (epoch < firstDosTime) {
        epoch = firstDosTime;
    }
    const std::uint32_t seconds = epoch % 86400;
    // Days to year, month and day (the proleptic Gregorian calendar).
    const std::uint32_t days = epoch / 86400 + 719468;
    // Years are counted from March here, which puts the leap day at the end of a year; an era is
    // 400 years. For 1980-01-01, `days` is 723120, which gives era 4, day 138732 of it, year 379
    // and day 306 of that year.
    const std::uint32_t era = days / 146097;
    const std::uint32_t dayOfEra = days - era * 146097;
    const std::uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::uint32_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const std::uint32_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // Month 0 is March, so 10 and 11 are January and February of the next calendar year. In the
    // example month 10 becomes January, and the year 379 + 1600 + 1 = 1980.
    const std::uint32_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::uint32_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const std::uint32_t date = (year - 1980) << 9 | month << 5 | day;
    // Seconds are stored halved, so an odd one is lost: 13:45:31 becomes 6DAFh, which reads back
    // as 13:45:30.
    const std::uint32_t time = (seconds / 3600) << 11 | (seconds / 60 % 60) << 5 | seconds % 60 / 2;
    return date << 16 | time;
}

std::string normalize(std::vector<std::uint8_t>& bytes, std::uint32_t epoch) {
    Archive archive{bytes};
    std::size_t end = 0;
    if (!findEnd(archive, end)) {
        return "no end-of-central-directory record: not a zip archive";
    }
    const std::uint32_t entries = archive.get(end + 10, 2);
    const std::size_t directorySize = archive.get(end + 12, 4);
    std::size_t offset = archive.get(end + 16, 4);
    // The directory must end before the end record starts, so no entry can reach into that record.
    if (!archive.holds(offset, directorySize) || offset + directorySize > end) {
        return "the central directory lies outside the archive";
    }
    const std::size_t directoryEnd = offset + directorySize;
    const std::uint32_t dosTime = dosDateTime(epoch);
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        // The fixed part must fit before its length fields are read; the variable parts are
        // checked through `next`.
        if (offset + centralSize > directoryEnd || archive.get(offset, 4) != centralSignature) {
            return "the central directory holds fewer entries than it says";
        }
        const std::size_t nameLength = archive.get(offset + 28, 2);
        const std::size_t extraLength = archive.get(offset + 30, 2);
        const std::size_t commentLength = archive.get(offset + 32, 2);
        const std::size_t next = offset + centralSize + nameLength + extraLength + commentLength;
        if (next > directoryEnd) {
            return "a central entry runs past the central directory";
        }
        archive.put(offset + 12, 4, dosTime);
        // The upper half of the attributes is a Unix mode just when the entry was made on a Unix
        // host; otherwise it is left alone.
        if (archive.bytes[offset + 5] == unixHost) {
            const std::uint32_t attributes = archive.get(offset + 38, 4);
            // The low 16 bits stay as they are: 81B40020h becomes 81A40020h.
            archive.put(offset + 38, 4, normalMode(attributes >> 16) << 16 | (attributes & 0xFFFF));
        }
        std::string problem =
            normalizeExtra(archive, offset + centralSize + nameLength, extraLength, epoch);
        if (problem.empty()) {
            // The local header's offset comes from the archive unchecked; normalizeLocal tests it
            // before reading there.
            problem = normalizeLocal(archive, archive.get(offset + 42, 4), dosTime, epoch);
        }
        if (!problem.empty()) {
            return problem;
        }
        offset = next;
    }
    return {};
}

} // namespace zip_normalize
