#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_link into fuzz/corpus/link/.

fuzz_link reads its input with libFuzzer's FuzzedDataProvider: byte strings from the front,
integers from the back. This script lays out inputs that way, so each seed is a readable
scenario (a frame in pieces, two frames and a half in triggered recording, a hang-up, ...)
from which the fuzzer starts. Keep it in step with the order of the Consume calls in
fuzz_link.cpp.
"""
import os
import struct
import sys

# Steps of fuzz_link.cpp.
TCP_CHUNK, ORDER, ARM, READ_TCP, SERIAL_CHUNK, READ_SERIAL, SET_COUNTER, HANG_UP = 0, 2, 3, 4, 6, 8, 10, 11


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the provider consumes them

    def integer(self, value, lo, hi):
        span = hi - lo
        value -= lo
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        for i in reversed(range(count)):  # the first byte consumed is the most significant
            self.back.append((value >> (8 * i)) & 0xFF)

    def raw_int(self, value, size):
        self.integer(value & ((1 << (8 * size)) - 1), 0, (1 << (8 * size)) - 1)

    def bytes(self, data):
        self.front += data

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))


def frame(counter):
    words = [0x55, 0, counter, 20000, 1200, 1000, 30000, 500, 500, 300, 501, 12, 1] + [0] * 5
    return struct.pack(">18H", *words)


def start(mode, columns=0b100101011, counter=36):
    s = Input()
    s.integer(mode, 0, 3)
    s.raw_int(columns, 2)
    for value, lo, hi in ((2026, 1, 9999), (5, 1, 12), (12, 1, 28), (11, 0, 23), (48, 0, 59), (50, 0, 59)):
        s.integer(value, lo, hi)
    if counter == 36:
        s.integer(1, 0, 255)  # ConsumeBool: true
    else:
        s.integer(0, 0, 255)
        s.integer(counter, -2**31, 2**31 - 1)
    # The pure checks: a reading and a date to format, a band and readings to evaluate.
    for word in (1234, 20000, 301):
        s.raw_int(word, 2)
    s.integer(3, 0, 3)
    s.raw_int(1234, 2)
    s.raw_int(12, 2)
    for value, lo, hi in ((2026, -999999, 999999), (12, 1, 12), (31 % 28, 1, 28), (23, 0, 23), (59, 0, 59), (59, 0, 59)):
        s.integer(value, lo, hi)
    for _ in range(2):  # set value and tolerance: a bool and a 64-bit probability each
        s.integer(0, 0, 255)
        s.raw_int(0, 8)
    s.integer(2, 1, 8)
    s.raw_int(500, 2)
    s.raw_int(530, 2)
    return s


def step(s, op, payload=None, value=None):
    s.integer(op, 0, 11)
    if payload is not None:
        s.integer(len(payload), 1, 120)
        s.bytes(payload)
    if op == SET_COUNTER:
        s.integer(value, -2**31, 2**31 - 1)
    if op == HANG_UP:
        s.integer(0, 0, 7)


def seeds():
    f0, f1, f2, f3 = frame(0), frame(1), frame(2), frame(3)

    s = start(0)  # interval, TCP: order, reply, read; a reply in three pieces
    step(s, ORDER); step(s, TCP_CHUNK, f0); step(s, READ_TCP)
    step(s, ORDER); step(s, TCP_CHUNK, f1[:1]); step(s, TCP_CHUNK, f1[1:35]); step(s, TCP_CHUNK, f1[35:])
    step(s, READ_TCP); step(s, ORDER); step(s, READ_TCP)
    yield "interval_tcp", s

    s = start(2)  # triggered, TCP: two frames and a half at once, then the rest
    step(s, ARM); step(s, TCP_CHUNK, f0 + f1 + f2[:20]); step(s, READ_TCP); step(s, READ_TCP); step(s, READ_TCP)
    step(s, TCP_CHUNK, f2[20:] + f3); step(s, READ_TCP); step(s, READ_TCP); step(s, READ_TCP)
    yield "triggered_tcp", s

    s = start(0)  # over-long replies leave bytes behind for the next order
    step(s, ORDER); step(s, TCP_CHUNK, f0 + b"\xee" * 4); step(s, READ_TCP)
    step(s, ORDER); step(s, TCP_CHUNK, f1 + b"\xee" * 4); step(s, READ_TCP)
    yield "overlong_tcp", s

    s = start(0)  # serial interval, and the order that empties the queue
    step(s, ORDER); step(s, SERIAL_CHUNK, f0 + f1[:14]); step(s, READ_SERIAL); step(s, READ_SERIAL)
    step(s, ORDER); step(s, SERIAL_CHUNK, f2); step(s, READ_SERIAL)
    yield "interval_serial", s

    s = start(2)  # serial triggered: whole frames go, the partial one after them stays
    step(s, SERIAL_CHUNK, f0 + f1 + f2[:22]); step(s, READ_SERIAL)
    step(s, SERIAL_CHUNK, f2[22:]); step(s, READ_SERIAL); step(s, READ_SERIAL)
    yield "triggered_serial", s

    s = start(1, counter=-7)  # a counter out of range meets arriving bytes
    step(s, TCP_CHUNK, f0[:10]); step(s, READ_TCP); step(s, SET_COUNTER, value=1000)
    step(s, TCP_CHUNK, f0); step(s, READ_TCP); step(s, ARM); step(s, READ_TCP)
    yield "odd_counter", s

    s = start(2)  # the sensor hangs up half-way through a frame
    step(s, ARM); step(s, TCP_CHUNK, f0 + f1[:17]); step(s, READ_TCP); step(s, HANG_UP)
    step(s, ARM); step(s, TCP_CHUNK, f2); step(s, READ_TCP)
    yield "hang_up", s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "link")
    os.makedirs(out, exist_ok=True)
    for name, s in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(s.data())


if __name__ == "__main__":
    main()
