// Finding the block in the web build's WebAssembly module through the custom
// section that names its address, in hand-made modules; and the refusal, with
// its reason, of every module that holds no whole block where the mark says.
#include "config_tool/wasm_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"
#include "tool_test_files.h"

namespace config_tool {
namespace {

using tool_test::Bytes;
using tool_test::defaultBlock;

// Unsigned LEB128: seven bits a byte, lowest first, with the top bit set while more follow. 200
// becomes C8 01. The loop tests at its end so that 0 still gives one byte.
Bytes uleb(uint32_t value) {
    Bytes out;
    do {
        const auto low = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        out.push_back(static_cast<uint8_t>(low | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
    return out;
}

// Signed LEB128: stops only when the rest is all sign and bit 6 of the last byte agrees with it.
// 64 therefore becomes C0 00, because a lone 40 would be read as -64, and 4096 becomes 80 20.
Bytes sleb(int32_t value) {
    Bytes out;
    for (;;) {
        const auto low = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        if ((value == 0 && (low & 0x40) == 0) || (value == -1 && (low & 0x40) != 0)) {
            out.push_back(low);
            return out;
        }
        out.push_back(static_cast<uint8_t>(low | 0x80));
    }
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The length is taken from the payload, so a section made here is always consistent; the damaged
// ones are cut or written by hand in the cases below.
Bytes section(uint8_t id, const Bytes& payload) {
    return join({{id}, uleb(static_cast<uint32_t>(payload.size())), payload});
}

// The mark's address and size have a fixed width of four bytes, unlike the module's own numbers.
Bytes le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// A custom section (id 0): the length of its name, the name, the address and the size. The
// defaults make a good mark; another size or extra bytes make a damaged one.
Bytes mark(uint32_t address, uint32_t size = 105, std::size_t extra = 0) {
    const std::string name(wasmBlockSectionName);
    return section(0,
                   join({uleb(static_cast<uint32_t>(name.size())), Bytes(name.begin(), name.end()),
                         le32(address), le32(size), Bytes(extra, 0)}));
}

// One data segment to be written. A passive one has no address in the module, so `address` is
// ignored for kind 1.
struct Segment {
    uint32_t kind; // 0 active, 1 passive, 2 active in a named memory
    uint32_t address;
    Bytes data;
    bool fromGlobal = false; // the address is a global's value
};

Bytes data(const std::vector<Segment>& segments) {
    Bytes payload = uleb(static_cast<uint32_t>(segments.size()));
    for (const Segment& segment : segments) {
        payload = join({payload, uleb(segment.kind)});
        // Kind 2 names its memory before the address; here it is memory 0.
        if (segment.kind == 2) {
            payload = join({payload, uleb(0)});
        }
        if (segment.kind != 1) {
            // The address is a small expression closed by 0Bh: either global.get 0 or i32.const
            // with a signed number, hence sleb and not uleb.
            payload = join({payload,
                            segment.fromGlobal
                                ? Bytes{0x23, 0x00}
                                : join({{0x41}, sleb(static_cast<int32_t>(segment.address))}),
                            {0x0B}});
        }
        payload = join({payload, uleb(static_cast<uint32_t>(segment.data.size())), segment.data});
    }
    return section(11, payload);
}

Bytes module(std::initializer_list<Bytes> sections) {
    Bytes out{0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00};
    for (const Bytes& part : sections) {
        out = join({out, part});
    }
    return out;
}

// A module as the web build lays it out: code, data segments of which the
// second holds the block after 8 other bytes, and the mark at the end.
Bytes builtLike(const Bytes& block, uint32_t segmentKind = 0) {
    // The second segment starts at address 4096 and the block follows its 8 leading bytes, so the
    // mark says 4104. The code section is only filler to be stepped over.
    return module({section(10, Bytes(30, 0x0B)),
                   data({{0, 1024, Bytes(40, 'x')},
                         {segmentKind, 4096, join({Bytes(8, 'y'), block, Bytes(5, 'z')})}}),
                   mark(4104)});
}

// Takes an offset in the file, not an address in memory; a whole block must follow it.
Bytes blockAt(const Bytes& file, std::size_t offset) {
    return Bytes(file.begin() + static_cast<long>(offset),
                 file.begin() + static_cast<long>(offset + config::configBlockSize));
}

TEST(WasmModule, FindsTheBlockWhereTheMarkSays) {
    Bytes block = defaultBlock();
    block[2] = 0x1E; // so the block is told from any other copy of the defaults
    // Both kinds load at a fixed address, but kind 2 has one more number before it, which shifts
    // everything after.
    for (const uint32_t kind : {0u, 2u}) {
        const Bytes file = builtLike(block, kind);
        const BlockLocation location = locateBlock(file);
        EXPECT_EQ(location.kind, ProgramKind::WasmModule);
        EXPECT_EQ(blockAt(file, location.offset), block) << "segment kind " << kind;
    }
    // The mark may stand anywhere among the sections.
    const Bytes markFirst = module(
        {mark(2000), data({{0, 2000, block}}), section(0, join({uleb(4), {'n', 'a', 'm', 'e'}}))});
    EXPECT_EQ(blockAt(markFirst, locateInWasm(markFirst)), block);
}

struct RefusedModule {
    const char* what;
    Bytes file;
    const char* reason; // a part of the message
};

TEST(WasmModule, RefusesModulesWithoutAWholeMarkedBlock) {
    const Bytes block = defaultBlock();
    Bytes wrongReserved = block;
    wrongReserved[4] = 0x00;
    Bytes truncated = builtLike(block);
    // Takes away the end of the mark, the last section, whose stated length then points past the
    // file.
    truncated.resize(truncated.size() - 20);
    // Each module has one thing wrong. The passive segment has address 0 in its struct and the
    // mark says 0, but the file holds no address to match. The segment placed by a global likewise
    // never has its 4096 written. The block cut short lacks its last byte. Six FFh bytes can't be
    // a 32-bit length, which takes at most five.
    const RefusedModule cases[] = {
        {"no mark", module({data({{0, 4096, block}})}), "without a reader_config section"},
        {"two marks", module({data({{0, 4096, block}}), mark(4096), mark(4096)}),
         "more than one reader_config"},
        {"a mark of another size", module({data({{0, 4096, block}}), mark(4096, 104)}),
         "names 104 bytes, not 105"},
        {"a mark with more in it", module({data({{0, 4096, block}}), mark(4096, 105, 1)}),
         "does not hold an address and a size"},
        {"the address in no segment", module({data({{0, 4096, block}}), mark(8192)}),
         "no data segment of the module holds"},
        {"the block cut short",
         module({data({{0, 4096, Bytes(block.begin(), block.end() - 1)}}), mark(4096)}),
         "cut short"},
        {"only a passive segment", module({data({{1, 0, block}}), mark(0)}), "no data segment"},
        {"an address known at run time", module({data({{0, 4096, block, true}}), mark(4096)}),
         "no data segment"},
        {"wrong reserved bytes", module({data({{0, 4096, wrongReserved}}), mark(4096)}),
         "reserved bytes"},
        {"a truncated module", truncated, "runs past the end"},
        {"another version", join({{0x00, 'a', 's', 'm', 0x02, 0x00, 0x00, 0x00}, mark(0)}),
         "version"},
        {"a malformed length",
         join({{0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00, 0x0B}, Bytes(6, 0xFF)}), "malformed"},
    };
    for (const RefusedModule& test : cases) {
        try {
            // A refusal arrives as a Failure, so coming back from this call at all is the error.
            locateBlock(test.file);
            ADD_FAILURE() << test.what << ": accepted";
        } catch (const Failure& failure) {
            // The reason is checked as well, so a module refused for some other fault does not
            // pass.
            EXPECT_NE(std::string(failure.what()).find(test.reason), std::string::npos)
                << test.what << ": " << failure.what();
        }
    }
}

} // namespace
} // namespace config_tool
