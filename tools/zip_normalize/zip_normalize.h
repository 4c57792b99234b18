// Makes a zip archive the same for the same contents: every time stamp becomes
// the release's, owners become root and permissions 644 or 755. `cmake -E tar
// --format=zip` records each file's access and change times and its owner,
// which differ from one checkout to the next; this rewrites those header
// fields in place and leaves the compressed data as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip_normalize {

// Rewrites the archive in `bytes`: the DOS time and date of every local and
// central header (as UTC), every time of the extended-timestamp extra field
// (UT), the owner and group of the Unix extra field (ux) to 0, and the Unix
// mode of each central entry to 644 (755 for a folder or an executable).
// Returns an empty string on success, else what is wrong with the archive;
// `bytes` may then be half rewritten.
std::string normalize(std::vector<std::uint8_t>& bytes, std::uint32_t epoch);

// The DOS date (high half) and time (low half) of a Unix time, in UTC. Times
// before 1980 become 1980-01-01 00:00:00, the first the format holds.
std::uint32_t dosDateTime(std::uint32_t epoch);

} // namespace zip_normalize
