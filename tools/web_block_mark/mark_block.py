#!/usr/bin/env python3
"""Marks where the configuration block stands in the web build's reader.wasm.

  mark_block.py MODULE SYMBOL

The linker exports SYMBOL (the block's variable) as a global holding the
block's address in linear memory. This writes that address and the block's
size into a custom section "reader_config" (two little-endian 32-bit words),
replacing any earlier one, so that reader-config finds the block without
guessing. It fails, and the build with it, when the export is missing or the
block is not whole inside one active data segment with the reader's reserved
bytes (an optimizer that drops the zeros of data segments would do that).
"""
import os
import struct
import sys

BLOCK_SIZE = 105
RESERVED = {0: 0x00, 1: 0x02, 4: 0x0C, 5: 0x0A}
SECTION_NAME = b"reader_config"
CUSTOM, IMPORT, GLOBAL, EXPORT, DATA = 0, 2, 6, 7, 11


class Reader:
    def __init__(self, data, at=0, end=None):
        self.data, self.at, self.end = data, at, len(data) if end is None else end

    def byte(self):
        if self.at >= self.end:
            raise ValueError("the module ends inside a section")
        self.at += 1
        return self.data[self.at - 1]

    def uleb(self):
        value = shift = 0
        while True:
            byte = self.byte()
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value

    def sleb(self):
        value = shift = 0
        while True:
            byte = self.byte()
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value - (1 << shift) if byte & 0x40 else value

    def take(self, count):
        if count > self.end - self.at:
            raise ValueError("the module ends inside a section")
        self.at += count
        return self.data[self.at - count:self.at]

    def name(self):
        return self.take(self.uleb())

    def const_expression(self):
        """An i32.const expression's value; None for any other expression."""
        opcode = self.byte()
        value = self.sleb() if opcode == 0x41 else None
        while opcode != 0x0B:
            opcode = self.byte()
        return value


def sections(module):
    reader = Reader(module, 8)
    while reader.at < len(module):
        start = reader.at
        kind = reader.byte()
        size = reader.uleb()
        payload = reader.at
        reader.take(size)
        yield kind, start, payload, payload + size


def imported_globals(module, at, end):
    reader = Reader(module, at, end)
    count = 0
    for _ in range(reader.uleb()):
        reader.name()
        reader.name()
        kind = reader.byte()
        if kind == 0:
            reader.uleb()
        elif kind == 1:
            reader.byte()
            limits(reader)
        elif kind == 2:
            limits(reader)
        elif kind == 3:
            reader.take(2)
            count += 1
        else:
            reader.take(1)
            reader.uleb()
    return count


def limits(reader):
    flags = reader.uleb()
    reader.uleb()
    if flags & 1:
        reader.uleb()


def block_address(module, symbol):
    found = {kind: (at, end) for kind, _, at, end in sections(module) if kind != CUSTOM}
    if EXPORT not in found or GLOBAL not in found:
        raise ValueError("the module has no exports or no globals")
    reader = Reader(module, *found[EXPORT])
    index = None
    for _ in range(reader.uleb()):
        name, kind, item = reader.name(), reader.byte(), reader.uleb()
        if name == symbol.encode() and kind == 3:
            index = item
    if index is None:
        raise ValueError(f"the module does not export {symbol}")
    index -= imported_globals(module, *found[IMPORT]) if IMPORT in found else 0
    reader = Reader(module, *found[GLOBAL])
    for position in range(reader.uleb()):
        reader.take(2)
        value = reader.const_expression()
        if position == index:
            if value is None:
                raise ValueError(f"{symbol} is not a constant address")
            return value & 0xFFFFFFFF
    raise ValueError(f"the module has no global for {symbol}")


def check_block(module, address):
    for kind, _, at, end in sections(module):
        if kind != DATA:
            continue
        reader = Reader(module, at, end)
        for _ in range(reader.uleb()):
            flags = reader.uleb()
            if flags == 2:
                reader.uleb()
            offset = reader.const_expression() if flags in (0, 2) else None
            data = reader.take(reader.uleb())
            if offset is None or not offset <= address < offset + len(data):
                continue
            if address + BLOCK_SIZE > offset + len(data):
                raise ValueError("the block is cut short in the module's data")
            block = data[address - offset:address - offset + BLOCK_SIZE]
            if any(block[i] != value for i, value in RESERVED.items()):
                raise ValueError("the block's reserved bytes are not the reader's")
            return
    raise ValueError("the block is not in the module's data")


def without_marks(module):
    kept = bytearray(module[:8])
    for kind, start, at, end in sections(module):
        if kind == CUSTOM and Reader(module, at, end).name() == SECTION_NAME:
            continue
        kept += module[start:end]
    return kept


def uleb(value):
    out = bytearray()
    while True:
        byte, value = value & 0x7F, value >> 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, symbol = sys.argv[1:]
    with open(path, "rb") as file:
        module = file.read()
    if module[:8] != b"\0asm\1\0\0\0":
        sys.exit(f"mark_block: {path} is not a WebAssembly module")
    try:
        address = block_address(module, symbol)
        check_block(module, address)
        marked = without_marks(module)
    except ValueError as error:
        sys.exit(f"mark_block: {path}: {error}")
    payload = uleb(len(SECTION_NAME)) + SECTION_NAME + struct.pack("<II", address, BLOCK_SIZE)
    marked += bytes([CUSTOM]) + uleb(len(payload)) + payload
    with open(path + ".marking", "wb") as file:
        file.write(marked)
    os.replace(path + ".marking", path)


if __name__ == "__main__":
    main()
