#!/usr/bin/env python3
"""Writes tests/fuzz/seeds/: the inputs fuzz.sh adds to the online targets'
corpus, one file per kind of join, so that a short run reaches each at once.

    tests/fuzz/seeds.py

The targets read their input with FuzzedDataProvider: numbers from its end
(the first number read is its last byte, a number of two bytes its high byte
first), runs of bytes from its start. Each seed is written as the numbers
in the order a target reads them, then reversed, behind the runs of bytes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

if sys.argv[1:] in (["--help"], ["-h"]):
    print(__doc__.strip())
    sys.exit(0)
if sys.argv[1:]:
    print(__doc__.strip(), file=sys.stderr)
    sys.exit(2)


def write(target, name, numbers, runs=b""):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(runs + bytes(reversed(numbers)))


# ---- net_host: the input delay (1 + byte % 30), then steps of
# an op byte (peer in the low 3 bits, step in the rest) and what the step reads.

def connect(peer, ways=0):  # ways: the byte of what it does not do by itself
    return [0x00 | peer, ways]


def hello(peer):
    return [0x10 | peer]


def first_input(peer):  # answers its state with its first input
    return [0x48 | peer]


def lockstep_input(peer, buttons=0x0001):
    return [0x50 | peer, buttons >> 8, buttons & 0xFF]


def clock(peer, ms):  # the clock moves ms (up to 1000)
    return [0x60 | peer, ms >> 8, ms & 0xFF]


def raw_datagram(peer, length):  # its bytes are a run at the start
    return [0x90 | peer, length]


def genuine_question(peer):
    return [0x88 | peer]


def frames(count, buttons=0):  # 1 to 4 frames of the host's, polled between
    out = [0xA0, count - 1]
    for _ in range(count):
        out += [buttons >> 8, buttons & 0xFF, 0, 0]
    return out


def inputs(peer, count):
    out = []
    for _ in range(count):
        out += lockstep_input(peer) + clock(peer, 16)
    return out


NO_ASK, NO_CATCH_UP = 0x01, 0x04

# A guest of this build: it asks, connects and says hello; the host runs
# frames while the state goes out and catches it up; then the lockstep.
write("net_host", "catch-up",
      [0] + frames(4) + connect(0) + hello(0) + frames(4, 0x0810) + frames(4) + frames(4) + inputs(0, 24))
# A guest that does not ask: the host's game waits for it at the state's frame.
write("net_host", "held", [0] + frames(4) + connect(0, NO_ASK) + hello(0) + frames(4) + frames(2) + inputs(0, 24))
# A guest of the first handshake: it answers the state with its first input.
write("net_host", "first-handshake",
      [2] + connect(1, 0x03) + hello(1) + clock(1, 16) + clock(1, 16) + first_input(1) + inputs(1, 24))
# Two guests that ask: one catches up, the other hears that another joined.
write("net_host", "two-guests",
      [0] + frames(4) + connect(0) + connect(1) + hello(0) + hello(1) + frames(4) + frames(4) + frames(4) + inputs(0, 8))
# An earlier build's guest behind an address that asked: it answers the
# catch-up with its first input.
write("net_host", "earlier-guest-asked",
      [0] + frames(4) + connect(0, NO_CATCH_UP) + hello(0) + frames(4) + frames(4) + lockstep_input(0)
      + frames(2) + clock(0, 16))
# Questions the host does not answer (another ROM's, one cut short), then a
# genuine one.
question = b"QVZ3CAN?\x01\x02\x03\x04\x00\x00"
write("net_host", "questions-of-others",
      [0] + raw_datagram(0, 14) + clock(0, 16) + raw_datagram(1, 13) + clock(1, 16) + genuine_question(2)
      + clock(2, 16) + clock(2, 16),
      question + question[:13])

# ---- net_guest: flags (1 state, 2 its delay, 4 patches, 8 the host's word,
# 16 catch-up frames, 32 the start, 64 the host's inputs) and more (1 an
# earlier host's first input, 2 and 4 a catch-up frame changed, 8 the start's
# frame, bits 4-7 the answer to the question: 14 none, 15 raw), then what they
# name, the lockstep's frames and the clock's tick; the rest of the bytes
# follow what the flags name.

def guest(flags, more, catch=0, inputs=0, frames=40, tick=16):
    out = [flags, more]
    if flags & 16:
        out += [catch - 1]
        for k in range(catch):
            out += [0, 0, 0, 0x10 * k]  # both players' buttons
    if flags & 64:
        out += [inputs - 1]
    return out + [frames, tick >> 8, tick & 0xFF]


def goodbye(words):
    return bytes([5, len(words), 0, 0, 0]) + words


write("net_guest", "catch-up", guest(0x79, 0, catch=4, inputs=24))
write("net_guest", "waited-for", guest(0x69, 0, inputs=24))
write("net_guest", "earlier-host", guest(0x41, 1, inputs=24))
write("net_guest", "unanswered", guest(0x69, 0xE0, inputs=8))
# A host that says goodbye in the middle of the catch-up, with a reason.
write("net_guest", "goodbye-in-catch-up", guest(0x19, 0, catch=2),
      goodbye(b"the host dropped this player before the game began (it did not take the game in time)"))
# A host that says goodbye at once, in words of its own.
write("net_guest", "goodbye-of-its-own", guest(0, 0, frames=0), goodbye(b"\x01\x02 join \x1b[31mnow\x7f"))
