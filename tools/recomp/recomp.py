#!/usr/bin/env python3
"""The project's static recompiler.

Reads the opcode table exported from runtime/exec/cpu/opcode_table.h (by
opcode_export), the synthetic image assembled from the guest listings and one
metadata file per unit; decodes the 65816 code of every compiled entry from
the image bytes, tracks M/X, checks the decode against the metadata's anchors
and emits one C++ source per 2 KB window, a header declaring every generated
function and the program-wide dispatch table.

Output is deterministic: the same inputs give byte-identical files, and a file
whose content would not change is left untouched.
"""

import argparse
import os
import re
import sys


class GenError(Exception):
    pass


def hx(v, n=4):
    return format(v, "0%dX" % n)


# ---------------------------------------------------------------- inputs

class Opcode:
    def __init__(self, fields):
        self.op = int(fields[0], 16)
        self.mnem = fields[1]
        self.mode = fields[2]
        self.pen = int(fields[3])
        self.lengths = [int(v) for v in fields[4:8]]
        self.cycles = [int(v) for v in fields[8:12]]


PEN_DP = 1 << 3
PEN_INDEX = 1 << 4
PEN_BRANCH = 1 << 5


def load_opcodes(path):
    table = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            o = Opcode(line.split())
            table[o.op] = o
    if len(table) != 256:
        raise GenError("%s: expected 256 opcodes, found %d" % (path, len(table)))
    return table


def variant_name(m, x):
    return "M%dX%d" % (m, x)


def parse_variant(text, where):
    if len(text) != 4 or text[0] != "M" or text[2] != "X" or text[1] not in "01" or text[3] not in "01":
        raise GenError("%s: bad variant %r" % (where, text))
    return int(text[1]), int(text[3])


class Unit:
    def __init__(self, path):
        self.path = path
        self.dir = os.path.dirname(path)
        self.bank = None
        self.first = self.last = None
        self.listings = []
        self.entries = {}  # addr -> [(m, x)]
        self.rows = []  # addresses of rows without variants
        self.handovers = set()
        self.reconstructed = []
        self.foreign = {}  # addr24 -> [(m, x)]
        self.after_call = {}  # target addr24 -> (m, x)
        self.after_plp = {}  # pc -> (m, x)
        self.same_code = {}  # (addr, (m, x)) -> (m, x)
        self.anchors = {}  # (pc, (m, x)) -> (bytes, cycles, internal)
        self.exits = []  # (entry, (m, x), kind, pc)
        self.stops = {}  # pc -> reason
        self.inline = set()  # pcs of jumps that continue inside the function
        # A jump to an entry without a variant for its widths: "site" hands
        # over at the jump's own PC; "target" charges the jump and hands over
        # at the target, the jump's PC being the site.
        self.missing_variant_jump = "site"
        self.parse()

    def parse(self):
        with open(self.path) as f:
            for n, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].split()
                if not line:
                    continue
                where = "%s:%d" % (self.path, n)
                k, a = line[0], line[1:]
                try:
                    self.parse_line(k, a, where)
                except (ValueError, IndexError):
                    raise GenError("%s: malformed line" % where)
        if self.bank is None:
            raise GenError("%s: no unit line" % self.path)

    def parse_line(self, k, a, where):
        h = lambda s: int(s, 16)
        if k == "unit":
            self.bank, self.first, self.last = h(a[0]), h(a[1]), h(a[2])
        elif k == "listing":
            self.listings.append(os.path.join(self.dir, a[0]))
        elif k == "entry":
            addr = h(a[0])
            if addr in self.entries:
                raise GenError("%s: entry %s twice" % (where, a[0]))
            self.entries[addr] = [parse_variant(v, where) for v in a[1:]]
            if not self.entries[addr]:
                raise GenError("%s: entry without variants (use row)" % where)
        elif k == "row":
            self.rows.append(h(a[0]))
        elif k == "handover":
            self.handovers.add(h(a[0]))
        elif k == "reconstructed":
            self.reconstructed.append((h(a[0]), h(a[1])))
        elif k == "foreign":
            bank, addr = a[0].split(":")
            self.foreign[h(bank) << 16 | h(addr)] = [parse_variant(v, where) for v in a[1:]]
        elif k == "after_call":
            self.after_call[self.addr24(a[0])] = parse_variant(a[1], where)
        elif k == "after_plp":
            # "entry": each variant goes on with its own entry widths.
            self.after_plp[h(a[0])] = "entry" if a[1] == "entry" else parse_variant(a[1], where)
        elif k == "same_code":
            self.same_code[(h(a[0]), parse_variant(a[1], where))] = parse_variant(a[2], where)
        elif k == "anchor":
            mx = parse_variant(a[0], where)
            self.anchors[(h(a[1]), mx)] = (int(a[2]), int(a[3]), int(a[4]))
        elif k == "anchors":
            mx = parse_variant(a[0], where)
            pc, last, step = h(a[1]), h(a[2]), int(a[3])
            while pc <= last:
                self.anchors[(pc, mx)] = (int(a[4]), int(a[5]), int(a[6]))
                pc += step
        elif k == "stop":
            if len(a) < 2:
                raise GenError("%s: stop needs a PC and a reason" % where)
            self.stops[h(a[0])] = " ".join(a[1:])
        elif k == "inline":
            self.inline.add(h(a[0]))
        elif k == "missing_variant_jump":
            if a[0] not in ("site", "target"):
                raise GenError("%s: missing_variant_jump is site or target, not %r" % (where, a[0]))
            self.missing_variant_jump = a[0]
        elif k == "exit":
            if a[2] not in ("rts", "rtl", "tail", "tier"):
                raise GenError("%s: exit kind %r" % (where, a[2]))
            self.exits.append((h(a[0]), parse_variant(a[1], where), a[2], h(a[3])))
        else:
            raise GenError("%s: unknown key %r" % (where, k))

    def addr24(self, text):
        if ":" in text:
            bank, addr = text.split(":")
            return int(bank, 16) << 16 | int(addr, 16)
        return self.bank << 16 | int(text, 16)

    @property
    def name(self):
        return "bank_%02X_%s" % (self.bank, hx(self.first))


class Image:
    """The synthetic LoROM image: $BB:8000-$FFFF at offset BB * $8000."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()

    def offset(self, a24):
        bank, addr = (a24 >> 16) & 0x7F, a24 & 0xFFFF
        if addr < 0x8000:
            raise GenError("$%06X is not ROM of the image" % a24)
        return bank * 0x8000 + (addr - 0x8000)

    def byte(self, a24):
        off = self.offset(a24)
        if off >= len(self.data):
            raise GenError("$%06X lies past the image" % a24)
        return self.data[off]


# ---------------------------------------------------------------- program

class Program:
    def __init__(self, opcodes, image, units):
        self.op = opcodes
        self.image = image
        self.units = units
        self.variants = {}  # addr24 -> {(m, x): fn name}
        self.decoded_functions = {}  # fn name -> Function, as they are decoded
        self.rows = set()  # addr24 of every dispatch row
        self.handovers = set()
        self.after_call = {}
        self.after_plp = {}
        self.stops = {}  # pc24 -> reason
        self.inline = set()  # pc24
        self.notes = []
        self.exact = False
        for u in units:
            for addr, vs in u.entries.items():
                a24 = u.bank << 16 | addr
                if not (u.first <= addr <= u.last):
                    raise GenError("%s: entry $%s outside the unit" % (u.path, hx(addr)))
                if a24 in self.rows:
                    raise GenError("entry $%06X in two units" % a24)
                self.rows.add(a24)
                self.variants[a24] = {mx: fn_name(a24, mx) for mx in vs}
            for addr in u.rows:
                a24 = u.bank << 16 | addr
                if a24 in self.rows:
                    raise GenError("row $%06X twice" % a24)
                self.rows.add(a24)
                self.variants[a24] = {}
            for pc in u.handovers:
                self.handovers.add(u.bank << 16 | pc)
            self.after_call.update(u.after_call)
            for pc, mx in u.after_plp.items():
                self.after_plp[u.bank << 16 | pc] = mx
            for pc, why in u.stops.items():
                self.stops[u.bank << 16 | pc] = why
            for pc in u.inline:
                self.inline.add(u.bank << 16 | pc)
        # Facts about entries of units that are not generated in this run:
        # their variants do not exist in this program yet, so calls go to the
        # interpreter and jumps there hand over.
        self.foreign = set()
        for u in units:
            for a24, vs in u.foreign.items():
                # A row without variants is an entry whose own unit has not
                # translated it yet: the same as an entry outside the run.
                if self.variants.get(a24):
                    have = set(self.variants[a24])
                    if not set(vs) <= have:
                        raise GenError("%s: $%06X has no variant %s" % (
                            u.path, a24, ", ".join(variant_name(*mx) for mx in set(vs) - have)))
                else:
                    self.foreign.add(a24)
                    self.notes.append("$%06X (%s) is not generated yet" % (
                        a24, " ".join(variant_name(*mx) for mx in vs)))

    def native(self, a24, mx):
        return self.variants.get(a24, {}).get(mx)

    def is_entry(self, a24):
        """A routine entry: a jump there leaves the function (tail jump or hand-over)."""
        return a24 in self.rows or a24 in self.foreign


def fn_name(a24, mx):
    return "bank_%02X_%s_%s" % (a24 >> 16, hx(a24 & 0xFFFF), variant_name(*mx))


def alias_name(a24):
    return "bank_%02X_%s" % (a24 >> 16, hx(a24 & 0xFFFF))


# ---------------------------------------------------------------- decoding

READS = {"LDA", "ADC", "SBC", "AND", "ORA", "EOR", "CMP", "BIT", "LDX", "LDY", "CPX", "CPY"}
WRITES = {"STA", "STX", "STY", "STZ"}
RMW = {"INC", "DEC", "ASL", "LSR", "ROL", "ROR", "TSB", "TRB"}
XWIDE = {"LDX", "LDY", "STX", "STY", "CPX", "CPY"}
BRANCHES = {"BCC": "!c->flag_c", "BCS": "c->flag_c", "BEQ": "c->flag_z", "BNE": "!c->flag_z",
            "BMI": "c->flag_n", "BPL": "!c->flag_n", "BVC": "!c->flag_v", "BVS": "c->flag_v",
            "BRA": None, "BRL": None}
PUSH_BYTES = {"PHP": 1, "PHB": 1, "PHK": 1, "PHD": 2, "PEA": 2}
PULL_BYTES = {"PLP": 1, "PLB": 1, "PLD": 2}
STACK_OPS = {"PHA", "PHX", "PHY", "PHP", "PHB", "PHK", "PHD", "PEA", "PLA", "PLX", "PLY", "PLP",
             "PLB", "PLD", "JSR", "JSL", "RTS", "RTL"}
MEM_MODES = {"DP", "DP_X", "DP_Y", "SR", "ABS", "ABS_X", "ABS_Y", "LONG", "LONG_X", "DP_IND",
             "DP_IND_LONG", "DP_IND_Y", "DP_IND_LONG_Y", "SR_IND_Y"}
POINTER_BYTES = {"DP_IND": 2, "DP_IND_LONG": 3, "DP_IND_Y": 2, "DP_IND_LONG_Y": 3, "SR_IND_Y": 2}
# Modes whose pointer lies in bank 0 at D + offset or S + offset.
POINTER_MODES = set(POINTER_BYTES)
IMPLIED = {"TAX", "TAY", "TXA", "TYA", "TXY", "TYX", "TSX", "TXS", "TCD", "TDC", "TCS", "TSC",
           "XBA", "INX", "INY", "DEX", "DEY", "CLC", "SEC", "CLI", "SEI", "CLD", "SED", "CLV",
           "NOP"}
ACC_OPS = {"ASL", "LSR", "ROL", "ROR", "INC", "DEC"}


def emitted(o):
    """True for the opcodes this generator translates."""
    m, mode = o.mnem, o.mode
    if mode in ("IMM_M", "IMM_X") and m in READS:
        return True
    if mode == "IMM8" and m in ("REP", "SEP"):
        return True
    if mode in MEM_MODES and (m in READS or m in WRITES or m in RMW):
        if m in RMW and mode not in ("DP", "DP_X", "ABS", "ABS_X"):
            return False
        if m in ("TSB", "TRB") and mode not in ("DP", "ABS"):
            return False
        if mode == "DP_Y" and m not in ("LDX", "STX"):
            return False
        return True
    if mode == "ACC" and m in ACC_OPS:
        return True
    if mode == "IMP" and (m in IMPLIED or m in STACK_OPS):
        return True
    if mode == "IMM16" and m == "PEA":
        return True
    if m in ("JSR", "JMP") and mode == "ABS":
        return True
    if m in ("JSL", "JML") and mode == "LONG":
        return m == "JSL"
    if mode == "REL8" and m in BRANCHES:
        return True
    if mode == "REL16" and m == "BRL":
        return True
    return False


class Insn:
    def __init__(self, prog, pc24, mx):
        self.pc24 = pc24
        self.pc = pc24 & 0xFFFF
        self.mx = mx
        self.opc = prog.image.byte(pc24)
        self.o = prog.op[self.opc]
        vi = mx[0] * 2 + mx[1]
        self.len = self.o.lengths[vi]
        self.cycles = self.o.cycles[vi]
        self.bytes = [prog.image.byte((pc24 & 0xFF0000) | ((self.pc + i) & 0xFFFF))
                      for i in range(self.len)]
        self.operand = 0
        for i, b in enumerate(self.bytes[1:]):
            self.operand |= b << (8 * i)

    @property
    def mnem(self):
        return self.o.mnem

    @property
    def mode(self):
        return self.o.mode

    def width(self):
        m, x = self.mx
        if self.mnem in XWIDE:
            return 1 if x else 2
        return 1 if m else 2

    def data_bytes(self):
        m, x = self.mx
        mn, mode = self.mnem, self.mode
        data_op = mn in READS or mn in WRITES or mn in RMW
        n = POINTER_BYTES.get(mode, 0) if data_op else 0
        if mode in MEM_MODES and data_op:
            w = self.width()
            n += 2 * w if mn in RMW else w
        elif mn == "PHA" or mn == "PLA":
            n += 1 if m else 2
        elif mn in ("PHX", "PHY", "PLX", "PLY"):
            n += 1 if x else 2
        elif mn in PUSH_BYTES:
            n += PUSH_BYTES[mn]
        elif mn in PULL_BYTES:
            n += PULL_BYTES[mn]
        elif mn == "JSR":
            n += 2
        elif mn in ("JSL", "RTL"):
            n += 3
        elif mn == "RTS":
            n += 2
        return n

    def internal(self):
        return self.cycles - self.len - self.data_bytes()

    def target(self):
        bank = self.pc24 & 0xFF0000
        if self.mode == "REL8":
            off = self.operand - 0x100 if self.operand & 0x80 else self.operand
            return bank | ((self.pc + 2 + off) & 0xFFFF)
        if self.mode == "REL16":
            off = self.operand - 0x10000 if self.operand & 0x8000 else self.operand
            return bank | ((self.pc + 3 + off) & 0xFFFF)
        if self.mode == "ABS":
            return bank | self.operand
        if self.mode == "LONG":
            return self.operand
        raise GenError("no static target")


class Function:
    """One recompiled function: every instruction reachable from its entry."""

    def __init__(self, prog, unit, entry24, mx, decode_mx):
        self.prog = prog
        self.unit = unit
        self.entry24 = entry24
        self.mx = mx
        self.name = fn_name(entry24, mx)
        self.insns = {}  # (pc24, mx) -> Insn
        self.kinds = {}  # (pc24, mx) -> "handover" | "insn"
        self.exits = set()  # (kind, pc)
        # Instructions that follow a call's return or a PLP: the widths the
        # decode assumed there are tested at run time.
        self.width_guards = {}  # (pc24, mx) -> the (m, x) the flags must show
        self.decode_mx = decode_mx
        self.decode(decode_mx)
        prog.decoded_functions[self.name] = self

    def decode(self, start_mx):
        prog = self.prog
        work = [(self.entry24, start_mx)]
        while work:
            key = work.pop()
            if key in self.insns:
                continue
            pc24, mx = key
            ins = Insn(prog, pc24, mx)
            self.insns[key] = ins
            where = "%s at $%06X" % (self.name, pc24)
            if pc24 in prog.handovers:
                if emitted(ins.o):
                    raise GenError("%s: the hand-over instruction decodes as %s %s, which the "
                                   "generator translates: the listing is wrong" % (
                                       where, ins.mnem, ins.mode))
                ins.kind = "handover"
                self.exits.add(("tier", ins.pc))
                continue
            if not emitted(ins.o):
                raise GenError("%s: %s (%s, $%02X) is not translated and no hand-over is "
                               "declared there" % (where, ins.mnem, ins.mode, ins.opc))
            if pc24 in prog.stops:
                # Translatable, but the function ends here on every path.
                ins.kind = "stop"
                self.exits.add(("tier", ins.pc))
                continue
            ins.kind = "insn"
            self.check_anchor(ins, where)
            mn = ins.mnem
            nxt = (pc24 & 0xFF0000) | ((ins.pc + ins.len) & 0xFFFF)
            if mn in ("RTS", "RTL"):
                self.exits.add((mn.lower(), ins.pc))
                continue
            if mn in ("JMP", "BRA", "BRL") or mn in BRANCHES:
                t = ins.target()
                ins.tail = None
                # A jump back to this function's own entry for the same
                # widths is a loop; an inline site continues inside too.
                ins.inside = pc24 in prog.inline or (t == self.entry24 and mx == self.decode_mx)
                if prog.is_entry(t) and not ins.inside:
                    ins.tail = prog.native(t, mx)
                    self.exits.add(("tail" if ins.tail else "tier", ins.pc))
                else:
                    work.append((t, mx))
                if mn in ("JMP", "BRA", "BRL"):
                    continue
                work.append((nxt, mx))
                continue
            if mn in ("REP", "SEP"):
                m, x = mx
                if ins.operand & 0x20:
                    m = 1 if mn == "SEP" else 0
                if ins.operand & 0x10:
                    x = 1 if mn == "SEP" else 0
                work.append((nxt, (m, x)))
                continue
            if mn == "PLP":
                if pc24 not in prog.after_plp:
                    raise GenError("%s: PLP without an after_plp width" % where)
                after = (nxt, self.after_plp(pc24))
                self.guard_widths(after, self.plp_widths(pc24))
                work.append(after)
                continue
            if mn in ("JSR", "JSL"):
                after = (nxt, prog.after_call.get(ins.target(), mx))
                self.guard_widths(after, after[1])
                work.append(after)
                continue
            work.append((nxt, mx))

    def after_plp(self, pc24):
        mx = self.prog.after_plp[pc24]
        return self.decode_mx if mx == "entry" else mx

    def plp_widths(self, pc24):
        """The widths a PLP must leave: "entry" gives back the variant's own,
        also where its code was decoded at other widths (same_code says the
        rest does not depend on the difference)."""
        mx = self.prog.after_plp[pc24]
        return self.mx if mx == "entry" else mx

    # Instructions whose length and effect do not depend on M or X (a call
    # picks its callee's variant from the flags at run time; a return hands
    # the widths to the caller's own check).
    WIDTH_FREE = {"PHP", "PHB", "PLB", "PHD", "PLD", "PHK", "CLC", "SEC", "CLI", "SEI", "CLD",
                  "SED", "CLV", "NOP", "XBA", "TCD", "TCS", "TDC", "TSC", "WAI"}

    def widths_relied_on(self, key, limit=256):
        """Which of M and X the code from key on relies on before it sets
        them itself: a width no path reads needs no check. A tail jump goes
        on into the function it enters."""
        need_m = need_x = False
        seen = set()
        work = [(self, key, True, True)]
        while work and not (need_m and need_x):
            fn, k, im, ix = work.pop()
            if (fn.name, k, im, ix) in seen or not (im or ix):
                continue
            seen.add((fn.name, k, im, ix))
            if len(seen) > limit:
                return True, True
            ins = fn.insns.get(k)
            if ins is None or ins.kind != "insn":
                continue  # the interpreter decodes a hand-over at the real widths
            mn = ins.mnem
            pc24, mx = k
            nxt = ((pc24 & 0xFF0000) | ((ins.pc + ins.len) & 0xFFFF), mx)
            if mn in ("RTS", "RTL", "JSR", "JSL", "PLP"):
                continue
            if mn in ("JMP", "BRA", "BRL") or mn in BRANCHES:
                t = ins.target()
                tail = getattr(ins, "tail", None)
                if tail:
                    into = self.prog.decoded_functions.get(tail)
                    if into is None:
                        need_m, need_x = need_m or im, need_x or ix
                    else:
                        work.append((into, (into.entry24, into.decode_mx), im, ix))
                elif (t, mx) in fn.insns:
                    work.append((fn, (t, mx), im, ix))
                if mn not in ("JMP", "BRA", "BRL"):
                    work.append((fn, nxt, im, ix))
                continue
            if mn in ("REP", "SEP"):
                m, x = mx
                if ins.operand & 0x20:
                    m, im = (1 if mn == "SEP" else 0), False
                if ins.operand & 0x10:
                    x, ix = (1 if mn == "SEP" else 0), False
                work.append((fn, (nxt[0], (m, x)), im, ix))
                continue
            if mn not in self.WIDTH_FREE:
                need_m, need_x = need_m or im, need_x or ix
                continue
            work.append((fn, nxt, im, ix))
        return need_m, need_x

    def guard_widths(self, key, want):
        if self.width_guards.get(key, want) != want:
            raise GenError("%s at $%06X: one path expects %s there, another %s" % (
                self.name, key[0], variant_name(*self.width_guards[key]), variant_name(*want)))
        self.width_guards[key] = want

    def check_anchor(self, ins, where):
        a = self.unit_anchor(ins)
        if a is None:
            others = self.anchored_widths(ins)
            if others:
                raise GenError("%s: decoded with %s, but the anchors there are for %s" % (
                    where, variant_name(*ins.mx), ", ".join(variant_name(*mx) for mx in others)))
            return
        want_len, want_cyc, want_int = a
        got = (ins.len, ins.cycles, ins.internal())
        if got != (want_len, want_cyc, want_int):
            raise GenError("%s: %s %s decodes as %d bytes, %d cycles, %d internal; the anchor "
                           "says %d, %d, %d" % ((where, ins.mnem, ins.mode) + got + a))

    def anchored_widths(self, ins):
        out = []
        for u in self.prog.units:
            if u.bank == ins.pc24 >> 16:
                out += sorted(mx for (pc, mx) in u.anchors if pc == ins.pc)
        return out

    def unit_anchor(self, ins):
        for u in self.prog.units:
            if u.bank == ins.pc24 >> 16 and (ins.pc, ins.mx) in u.anchors:
                return u.anchors[(ins.pc, ins.mx)]
        return None


# ---------------------------------------------------------------- emission

def label(key):
    pc24, mx = key
    return "L_%s_%s" % (hx(pc24 & 0xFFFF), variant_name(*mx))


class Emitter:
    def __init__(self, fn, exact=False):
        self.fn = fn
        self.lines = []
        self.callees = {}  # table name -> addr24
        # exact: every boundary and charge in full and the register-only
        # instructions testing the widths at run time (the reference form).
        # Otherwise quiet runs skip the boundaries that do nothing, and a
        # function decoded at its own widths uses them as fixed (the width
        # guards after calls and PLPs hold them).
        self.exact = exact
        self.fixed_widths = not exact and fn.decode_mx == fn.mx

    def w(self, s=""):
        self.lines.append(s)

    def tier(self, pc, ind="    "):
        self.w("%sRH_TIER_DOWN(c, &f, 0x%s);" % (ind, hx(pc)))

    def emit(self):
        fn = self.fn
        entry_key = (fn.entry24, fn.first_insn.mx)
        # Instructions in address order after the entry; an instruction whose
        # successor is not the next one emitted ends in a goto.
        order = [entry_key] + sorted(k for k in fn.insns if k != entry_key)
        self.w("int32_t %s(CpuState* c) {" % fn.name)
        self.w("  RhFrame f;")
        self.w('  RH_PROLOGUE(c, &f, "%s", 0x%s);' % (fn.name, hx(fn.entry24 & 0xFFFF)))
        if not self.exact:
            self.w("  rh_quiet_begin(c, &f.q);")
        items = []
        for i, key in enumerate(order):
            ins = fn.insns[key]
            nxt = order[i + 1] if i + 1 < len(order) else None
            code, succ = self.insn(ins)
            items.append((key, ins, code, succ, nxt))
        # Fast runs where a code byte costs 8 clocks whatever MEMSEL says.
        runs = {} if self.exact or fn.entry24 >> 16 >= 0x80 else self.runs(items)
        # Where each run starts: a way out of a run to another run's start
        # goes on on the copy (rh_run_chain).
        self.run_heads = {label(items[i][0]): self.run_cost(items[i:j + 1]) for i, j in runs.items()}
        if runs:
            self.w("  CpuState run_;")
            self.w("  RhRun k_;")
        keep = set()  # labels a run's end goes to
        i = 0
        while i < len(items):
            key, ins, code, succ, nxt = items[i]
            self.w("%s:" % label(key))
            due = "" if self.exact else "if (rh_quiet_due(c, &f.q)) "
            self.w("  %sRH_BOUNDARY(c, 0x%s);  // %s %s %s" % (due, hx(ins.pc), ins.mnem, ins.mode, self.asm(ins)))
            end = runs.get(i, i)
            if end != i:
                keep.add(self.run(items[i:end + 1]))
            for k in range(i, end + 1):
                key, ins, code, succ, nxt = items[k]
                if k != i:
                    self.w("  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x%s);  // %s %s %s" % (
                        hx(ins.pc), ins.mnem, ins.mode, self.asm(ins)))
                if not self.exact:
                    code = self.quiet(ins, code)
                self.w("  {")
                self.lines.extend(code)
                self.w("  }")
            if succ is not None and succ != nxt:
                self.w("  goto %s;" % label(succ))
            i = end + 1
        self.w("}")
        text = "\n".join(self.lines)
        self.lines = [l for l in self.lines
                      if not (l.startswith(("L_", "R_")) and l.endswith(":") and ("goto %s;" % l[:-1]) not in text)]
        return self.lines

    # ---- fast runs

    # What the copy of the register record may be handed to: helpers that
    # are inlined and call nothing with it.
    RUN_SAFE = re.compile(r"^(gm_\w+|rh_set_\w+|rh_widths_differ|rh_stack_unsafe|rh_pack_p|rh_unpack_p|"
                          r"rh_insn_start|rh_run_\w+|RH_RUN_\w+)$")

    def fast_able(self, ins, code):
        """An instruction a fast run can hold: translated, fetched from the
        ROM half of its bank, no call, return or jump out of the function,
        and no unconditional hand-over."""
        if ins.kind != "insn" or not (ins.pc >= 0x8000 and ins.pc + ins.len <= 0x10000):
            return False
        if ins.mnem in ("JSR", "JSL", "RTS", "RTL"):
            return False
        for line in code:
            if "RH_TAIL(" in line or "RH_TIER_DOWN_AT(" in line or line.startswith("    RH_TIER_DOWN("):
                return False
        return True

    # Shorter runs cost more to enter and leave than they save.
    RUN_MIN = 4

    def runs(self, items):
        """First index -> last index of every fast run of RUN_MIN or more
        instructions: consecutive fast-able instructions, each falling
        through to the next, no jump landing inside."""
        targets = set()
        for key, ins, code, succ, nxt in items:
            if succ is not None and succ != nxt:
                targets.add(label(succ))
            for line in code:
                targets.update(re.findall(r"goto (L_\w+);", line))
        out = {}
        i = 0
        while i < len(items):
            if not self.fast_able(items[i][1], items[i][2]):
                i += 1
                continue
            j = i
            while (j + 1 < len(items) and items[j][3] is not None and items[j][3] == items[j][4]
                   and self.fast_able(items[j + 1][1], items[j + 1][2])
                   and label(items[j + 1][0]) not in targets):
                j += 1
            if j + 1 - i >= self.RUN_MIN:
                out[i] = j
            i = j + 1
        return out

    @staticmethod
    def run_cost(items):
        """A run's largest cost (clocks, refreshes included) and its static
        cycles and clocks."""
        most = sum(12 * ins.cycles + 6 * bin(ins.o.pen & (PEN_DP | PEN_INDEX | PEN_BRANCH)).count("1")
                   for _, ins, _, _, _ in items)
        most += 40 * (most // 1000 + 2)
        return (most, sum(ins.cycles for _, ins, _, _, _ in items),
                sum(8 * ins.len + 6 * ins.internal() for _, ins, _, _, _ in items))

    def run(self, items):
        """The run on the copy of the register record; returns the label its
        end goes to (None when the last instruction jumps itself). The
        static cycles and clocks are charged when it starts; each point of
        the run knows what is still ahead (a code byte of a bank below $80
        costs 8 clocks). Another run's way out to its first instruction
        enters it at its R_ label, on the copy."""
        cycles = [ins.cycles for _, ins, _, _, _ in items]
        clocks = [8 * ins.len + 6 * ins.internal() for _, ins, _, _, _ in items]
        ahead_c = [sum(cycles[k:]) for k in range(len(items) + 1)]
        ahead_m = [sum(clocks[k:]) for k in range(len(items) + 1)]
        most = self.run_cost(items)[0]
        # Likely: the per-instruction copy goes to the cold part of the
        # function, so the runs lie together.
        self.w("  if (RH_LIKELY(rh_run_begin(c, &f.q, %d))) {" % most)
        self.w("    rh_run_copy(&run_, c);")
        self.w("    k_ = rh_run_open(&run_, &f.q, %d, %d);" % (ahead_c[0], ahead_m[0]))
        self.w("R_%s:" % label(items[0][0])[2:])
        self.w("    {")
        self.w("      CpuState* const cpu_ = c;")
        self.w("      CpuState* const c = &run_;")
        for k, (key, ins, code, succ, nxt) in enumerate(items):
            if k:
                self.w("      RH_RUN_BOUNDARY(c, k_, %d);  // %s %s %s" % (
                    ahead_m[k], ins.mnem, ins.mode, self.asm(ins)))
            self.w("      {")
            self.lines.extend("    " + l for l in self.run_lines(
                ins, code, (ahead_c[k], ahead_m[k]), (ahead_c[k + 1], ahead_m[k + 1])))
            self.w("      }")
        succ = items[-1][3]
        if succ is None:
            self.w("    }")
            self.w("  }")
            return None
        if label(succ) in getattr(self, "run_heads", {}):
            self.w("      %s" % self.run_exit(label(succ)))
        else:
            self.w("      RH_RUN_END(cpu_, c, &f, k_);")
            self.w("      goto %s;" % label(succ))
        self.w("    }")
        self.w("  }")
        return label(succ)

    def run_exit(self, to):
        """A way out of a run to label `to`: on to the run starting there on
        the copy where the live path would start it at once, else the copy
        written back."""
        head = getattr(self, "run_heads", {}).get(to)
        if head is None:
            return "{ RH_RUN_END(cpu_, c, &f, k_); goto %s; }" % to
        return "{ if (rh_run_chain(c, &f.q, &k_, %d, %d, %d)) goto R_%s; RH_RUN_END(cpu_, c, &f, k_); goto %s; }" % (
            head + (to[2:], to))

    def run_lines(self, ins, code, ahead, after):
        """An instruction's lines on the copy: its start and charge with what
        is still ahead from there, the accesses and penalties of the copy,
        the ways out writing it back first."""
        out = []
        fixed = 1 if self.fixed_widths else 0
        for line in code:
            line = line.replace("rh_insn_start(c);", "rh_run_start(c, &k_, %d, %d);" % ahead)
            line = re.sub(r"\brh_insn\(c, 0x[0-9A-F]+, \d+, (0x[0-9A-F]{2}), \d+, \d+\);",
                          r"rh_run_charge(c, &k_, \1, %d, %d);" % after, line)
            line = line.replace("RH_TIER_DOWN(c, &f, ", "RH_RUN_TIER_DOWN(cpu_, c, &f, k_, ")
            line = re.sub(r"\brh_(read8|read16|read16_d|write8|write16|write16_d|push8|push16)\(c, ",
                          r"rh_run_\1(cpu_, c, &k_, ", line)
            line = re.sub(r"\brh_(pull8|pull16)\(c\)", r"rh_run_\1(cpu_, c, &k_)", line)
            line = line.replace("rh_dp_penalty(c)", "rh_run_dp_penalty(c)")
            line = line.replace("rh_branch_taken(c)", "rh_run_penalty(c)")
            line = re.sub(r"\brh_index_penalty\(c, (.*), ea\);", r"rh_run_index_penalty(c, \1, ea, %d);" % fixed, line)
            line = re.sub(r"(?<![\w>])pack_p\(c\);", "c->p = rh_pack_p(c);", line)
            line = re.sub(r"(?<![\w>])unpack_p\(c\);", "rh_unpack_p(c, c->p);", line)
            line = re.sub(r"\bgoto (L_\w+);", lambda m: self.run_exit(m.group(1)), line)
            for name in re.findall(r"\b(\w+)\((?:c|cpu_)\b", line):
                if not self.RUN_SAFE.match(name):
                    raise GenError("%s at $%06X: %s would take the run's copy of the registers" % (
                        self.fn.name, ins.pc24, name))
            out.append(line)
        return out

    def quiet(self, ins, code):
        """The instruction's lines in the fast form: the start after a
        boundary that may have been skipped, the charge of an encoding
        inside the ROM half of its bank without the idle hook and callback,
        a call synced before and a new quiet run after it (the other ways
        out sync by themselves)."""
        out = []
        in_rom = ins.pc >= 0x8000 and ins.pc + ins.len <= 0x10000
        for line in code:
            if line == "    rh_insn_start(c);":
                out.append("    rh_quiet_start(c, &f.q);")
                continue
            if in_rom:
                line = line.replace("rh_insn(c, ", "rh_charge(c, &f.q, ")
            if line.startswith("    RH_JSR(") or line.startswith("    RH_JSL("):
                out += ["    rh_quiet_sync(c, &f.q);", line, "    rh_quiet_begin(c, &f.q);"]
                continue
            out.append(line)
        return out

    def asm(self, ins):
        if ins.len == 1:
            return ""
        return "$" + hx(ins.operand, 2 * (ins.len - 1))

    # -- one instruction: (lines, fallthrough successor key or None)
    def insn(self, ins):
        L = []
        a = L.append
        pc = ins.pc
        m, x = ins.mx
        nxt24 = (ins.pc24 & 0xFF0000) | ((pc + ins.len) & 0xFFFF)
        succ = (nxt24, ins.mx)
        a("    rh_insn_start(c);")
        if ins.kind == "handover":
            a("    // not translated: the interpreter runs it")
            a("    RH_TIER_DOWN(c, &f, 0x%s);" % hx(pc))
            return L, None
        if ins.kind == "stop":
            a("    // stop: %s" % self.fn.prog.stops[ins.pc24])
            a("    RH_TIER_DOWN(c, &f, 0x%s);" % hx(pc))
            return L, None
        want = self.fn.width_guards.get((ins.pc24, ins.mx))
        if want is not None:
            # A callee or a PLP may leave other widths than the listing
            # says (a callee that runs in the interpreter, say): the rest is
            # decoded at the assumed ones, so any difference hands over.
            # A width the code reached from here does not read before it
            # sets it itself is not checked (2: either).
            need_m, need_x = self.fn.widths_relied_on((ins.pc24, ins.mx))
            m_want, x_want = (want[0] if need_m else 2), (want[1] if need_x else 2)
            a("    if (rh_widths_differ(c, %d, %d)) RH_TIER_DOWN(c, &f, 0x%s);" % (m_want, x_want, hx(pc)))
        mn, mode = ins.mnem, ins.mode
        last = ins.bytes[-1]
        charge = "    rh_insn(c, 0x%s, %d, 0x%02X, %d, %d);" % (hx(pc), ins.len, last, ins.cycles,
                                                              ins.internal())
        if mn in STACK_OPS:
            a("    if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x%s);" % hx(pc))
        # ---- control flow
        if mn == "RTS" or mn == "RTL":
            a(charge)
            a("    RH_%s(c, &f, 0x%s);" % (mn, hx(pc)))
            return L, None
        if mn == "JSR" or mn == "JSL":
            t = ins.target()
            tbl = self.callee_table(t)
            a(charge)
            if mn == "JSR":
                a("    RH_JSR(c, 0x%s, 0x%s, rh_variant(c, %s));" % (hx(pc), hx(t & 0xFFFF), tbl))
            else:
                a("    RH_JSL(c, 0x%s, 0x%06X, rh_variant(c, %s));" % (hx(pc), t, tbl))
            after = self.fn.prog.after_call.get(t, ins.mx)
            return L, (nxt24, after)
        if mn == "JMP" or mn in BRANCHES:
            t = ins.target()
            uncond = mn in ("JMP", "BRA", "BRL")
            cond = None if uncond else BRANCHES[mn]
            leaves = self.fn.prog.is_entry(t) and not ins.inside
            if leaves and ins.tail is None and self.fn.unit.missing_variant_jump == "target":
                # An entry without a native variant for these widths: the jump
                # is charged and the interpreter goes on at the target.
                a("    // no native %s" % fn_name(t, ins.mx))
                a(charge)
                pen = "rh_branch_taken(c); " if ins.o.pen & PEN_BRANCH else ""
                taken = "RH_TIER_DOWN_AT(c, &f, 0x%s, 0x%s);" % (hx(t & 0xFFFF), hx(pc))
                if uncond:
                    a("    %s%s" % (pen, taken))
                    return L, None
                a("    if (%s) { %s%s }" % (cond, pen, taken))
                return L, succ
            if leaves and ins.tail is None:
                # An entry without a native variant for these widths: the
                # interpreter takes the jump.
                a("    // no native %s" % fn_name(t, ins.mx))
                if uncond:
                    a("    RH_TIER_DOWN(c, &f, 0x%s);" % hx(pc))
                    return L, None
                a("    if (%s) RH_TIER_DOWN(c, &f, 0x%s);" % (cond, hx(pc)))
                a(charge)
                return L, succ
            if leaves:
                taken = "RH_TAIL(c, &f, %s);" % ins.tail
            else:
                taken = "goto %s;" % label((t, ins.mx))
            a(charge)
            pen = "rh_branch_taken(c); " if ins.o.pen & PEN_BRANCH else ""
            if uncond:
                a("    %s%s" % (pen, taken))
                return L, None
            a("    if (%s) { %s%s }" % (cond, pen, taken))
            return L, succ
        # ---- status
        if mn in ("REP", "SEP"):
            a(charge)
            op = "&= (uint8_t)~0x%02X" % ins.operand if mn == "REP" else "|= 0x%02X" % ins.operand
            a("    pack_p(c);")
            a("    c->p %s;" % op)
            a("    unpack_p(c);")
            m2, x2 = m, x
            if ins.operand & 0x20:
                m2 = 1 if mn == "SEP" else 0
            if ins.operand & 0x10:
                x2 = 1 if mn == "SEP" else 0
            return L, (nxt24, (m2, x2))
        # ---- memory operand
        if mode in MEM_MODES:
            self.mem(ins, L, charge)
            return L, succ
        if mode in ("IMM_M", "IMM_X"):
            a(charge)
            w = 2 if ins.len == 3 else 1
            self.alu(ins, L, "0x%s" % hx(ins.operand, 2 * w), w)
            return L, succ
        a(charge)
        self.implied(ins, L)
        if mn == "PLP":
            return L, (nxt24, self.fn.after_plp(ins.pc24))
        return L, succ

    def callee_table(self, t):
        name = "callee_%02X_%s" % (t >> 16, hx(t & 0xFFFF))
        self.callees[name] = t
        return name

    def mem(self, ins, L, charge):
        a = L.append
        pc, o, mode, mn = ins.pc, ins.operand, ins.mode, ins.mnem
        w = ins.width()
        td = "RH_TIER_DOWN(c, &f, 0x%s)" % hx(pc)
        dp = False
        ptr = False
        if mode in ("DP", "DP_X", "DP_Y", "SR"):
            base = {"DP": "c->d", "DP_X": "c->d + c->x", "DP_Y": "c->d + c->y", "SR": "c->s"}[mode]
            a("    uint16_t ea = (uint16_t)(%s + 0x%02X);" % (base, o))
            a("    if (rh_dp_unsafe(ea, %d)) %s;" % (w, td))
            addr, kind = "ea", "d"
            dp = mode != "SR"
        elif mode in ("ABS", "ABS_X", "ABS_Y"):
            if mode == "ABS":
                a("    uint32_t ea = (uint32_t)c->db << 16 | 0x%s;" % hx(o))
            else:
                r = "x" if mode == "ABS_X" else "y"
                a("    uint32_t ea = (((uint32_t)c->db << 16) + 0x%s + c->%s) & 0xFFFFFFu;" % (hx(o), r))
            self.guard24(L, w, td)
            addr, kind = "ea", "24"
        elif mode == "LONG":
            a("    const uint32_t ea = 0x%06X;" % o)
            if unsafe24(o, w):
                L[:] = L[:1]
                a("    %s;  // a byte of the operand is a hardware register" % td)
                return
            addr, kind = "ea", "24"
        elif mode == "LONG_X":
            a("    uint32_t ea = (0x%06Xu + c->x) & 0xFFFFFFu;" % o)
            self.guard24(L, w, td)
            addr, kind = "ea", "24"
        elif mode in POINTER_MODES:
            # The pointer bytes must lie in $00:0000-$1FFF; the guard reads
            # them untimed, the target is tested as an absolute or long one.
            n = POINTER_BYTES[mode]
            long_ptr = mode in ("DP_IND_LONG", "DP_IND_LONG_Y")
            plus_y = " + c->y" if mode.endswith("_Y") else ""
            base = "c->s" if mode == "SR_IND_Y" else "c->d"
            a("    uint16_t pa = (uint16_t)(%s + 0x%02X);" % (base, o))
            a("    if (pa > 0x%04X) %s;" % (0x2000 - n, td))
            if long_ptr:
                ptr_expr = ("(uint32_t)g_ram[pa] | (uint32_t)g_ram[pa + 1] << 8 | "
                            "(uint32_t)g_ram[pa + 2] << 16")
            else:
                ptr_expr = "(uint32_t)c->db << 16 | g_ram[pa] | g_ram[pa + 1] << 8"
            if plus_y:
                a("    uint32_t ea = ((%s)%s) & 0xFFFFFFu;" % (ptr_expr, plus_y))
            else:
                a("    uint32_t ea = %s;" % ptr_expr)
            self.guard24(L, w, td)
            addr, kind = "ea", "24"
            dp = mode != "SR_IND_Y"
            ptr = True
        a(charge)
        if ptr:
            # The pointer is read again through the timed bus for the instruction itself.
            long_ptr = mode in ("DP_IND_LONG", "DP_IND_LONG_Y")
            plus_y = " + c->y" if mode.endswith("_Y") else ""
            if long_ptr:
                a("    uint16_t plo = rh_read16_d(c, pa);")
                ptr_expr = "(uint32_t)rh_read8(c, (uint16_t)(pa + 2)) << 16 | plo"
            else:
                ptr_expr = "(uint32_t)c->db << 16 | rh_read16_d(c, pa)"
            if plus_y:
                a("    const uint32_t pointer = %s;" % ptr_expr)
                a("    ea = (pointer%s) & 0xFFFFFFu;" % plus_y)
            else:
                a("    ea = %s;" % ptr_expr)
        if dp and ins.o.pen & PEN_DP:
            a("    rh_dp_penalty(c);")
        if ins.o.pen & PEN_INDEX and ins.mx[1] == 1 and mode == "DP_IND_Y":
            a("    rh_index_penalty(c, pointer, ea);")
        if ins.o.pen & PEN_INDEX and ins.mx[1] == 1 and mode in ("ABS_X", "ABS_Y", "LONG_X"):
            base = "(uint32_t)c->db << 16 | 0x%s" % hx(o) if mode != "LONG_X" else "0x%06Xu" % o
            a("    rh_index_penalty(c, %s, ea);" % base)
        rd = lambda: ("rh_read8(c, %s)" % addr) if w == 1 else (
            "rh_read16_d(c, %s)" % addr if kind == "d" else "rh_read16(c, %s)" % addr)
        wr = lambda v: ("rh_write8(c, %s, (uint8_t)(%s))" % (addr, v)) if w == 1 else (
            "rh_write16_d(c, %s, (uint16_t)(%s))" % (addr, v) if kind == "d"
            else "rh_write16(c, %s, (uint16_t)(%s))" % (addr, v))
        if mn in WRITES:
            src = {"STA": "c->a", "STX": "c->x", "STY": "c->y", "STZ": "0"}[mn]
            a("    %s;" % wr(src))
        elif mn in READS:
            a("    uint16_t v = %s;" % rd())
            self.alu(ins, L, "v", w)
        elif mn in ("TSB", "TRB"):
            a("    uint16_t v = %s;" % rd())
            a("    v = gm_test_bits(c, v, %d, %d);" % (w, 1 if mn == "TSB" else 0))
            a("    %s;" % wr("v"))
        elif mn in RMW:
            a("    uint16_t v = %s;" % rd())
            a("    v = %s;" % self.shift_expr(mn, "v", w))
            a("    %s;" % wr("v"))

    def guard24(self, L, w, td):
        if w == 2:
            L.append("    if (rh_unsafe24(ea, 2) || (ea & 0xFFFF) == 0xFFFF) %s;" % td)
        else:
            L.append("    if (rh_io24(ea)) %s;" % td)

    def shift_expr(self, mn, v, w):
        return {"INC": "gm_inc(c, %s, %d)", "DEC": "gm_dec(c, %s, %d)", "ASL": "gm_asl(c, %s, %d)",
                "LSR": "gm_lsr(c, %s, %d)", "ROL": "gm_rol(c, %s, %d)",
                "ROR": "gm_ror(c, %s, %d)"}[mn] % (v, w)

    def alu(self, ins, L, v, w):
        a = L.append
        mn = ins.mnem
        if mn == "LDA":
            a("    gm_load_a(c, %s, %d);" % (v, w))
        elif mn == "LDX":
            a("    gm_load_x(c, &c->x, %s, %d);" % (v, w))
        elif mn == "LDY":
            a("    gm_load_x(c, &c->y, %s, %d);" % (v, w))
        elif mn in ("AND", "ORA", "EOR"):
            op = {"AND": "&", "ORA": "|", "EOR": "^"}[mn]
            a("    gm_load_a(c, (uint16_t)(c->a %s %s), %d);" % (op, v, w))
        elif mn == "ADC":
            a("    gm_adc(c, %s, %d);" % (v, w))
        elif mn == "SBC":
            a("    gm_sbc(c, %s, %d);" % (v, w))
        elif mn in ("CMP", "CPX", "CPY"):
            r = {"CMP": "c->a", "CPX": "c->x", "CPY": "c->y"}[mn]
            a("    gm_compare(c, %s, %s, %d);" % (r, v, w))
        elif mn == "BIT":
            a("    gm_bit(c, %s, %d, %d);" % (v, w, 1 if ins.mode in ("IMM_M",) else 0))
        else:
            raise GenError("no ALU form for %s" % mn)

    def implied(self, ins, L):
        a = L.append
        mn = ins.mnem
        m, x = ins.mx
        if self.fixed_widths:
            wx, wm = (1 if x else 2), (1 if m else 2)
            fixed = {
                "TAX": "gm_load_x(c, &c->x, c->a, %d);" % wx, "TAY": "gm_load_x(c, &c->y, c->a, %d);" % wx,
                "TXY": "gm_load_x(c, &c->y, c->x, %d);" % wx, "TYX": "gm_load_x(c, &c->x, c->y, %d);" % wx,
                "TSX": "gm_load_x(c, &c->x, c->s, %d);" % wx,
                "TXA": "gm_load_a(c, c->x, %d);" % wm, "TYA": "gm_load_a(c, c->y, %d);" % wm,
                "INX": "gm_load_x(c, &c->x, (uint16_t)(c->x + 1), %d);" % wx,
                "INY": "gm_load_x(c, &c->y, (uint16_t)(c->y + 1), %d);" % wx,
                "DEX": "gm_load_x(c, &c->x, (uint16_t)(c->x - 1), %d);" % wx,
                "DEY": "gm_load_x(c, &c->y, (uint16_t)(c->y - 1), %d);" % wx,
            }
            if ins.mode == "ACC":
                if m:
                    a("    gm_acc(c, %s);" % self.shift_expr(mn, "c->a", 1))
                else:
                    a("    c->a = %s;" % self.shift_expr(mn, "c->a", 2))
                return
            if mn in fixed:
                a("    " + fixed[mn])
                return
        simple = {
            "TAX": "gm_transfer_x(c, &c->x, c->a);", "TAY": "gm_transfer_x(c, &c->y, c->a);",
            "TXY": "gm_transfer_x(c, &c->y, c->x);", "TYX": "gm_transfer_x(c, &c->x, c->y);",
            "TSX": "gm_transfer_x(c, &c->x, c->s);",
            "TXA": "gm_transfer_a(c, c->x);", "TYA": "gm_transfer_a(c, c->y);",
            "TXS": "c->s = c->x;", "TCS": "c->s = c->a;",
            "TCD": "c->d = c->a; rh_set_nz16(c, c->d);", "TDC": "c->a = c->d; rh_set_nz16(c, c->a);",
            "TSC": "c->a = c->s; rh_set_nz16(c, c->a);",
            "XBA": "c->a = (uint16_t)(c->a >> 8 | c->a << 8); rh_set_nz8(c, (uint8_t)c->a);",
            "INX": "gm_step_x(c, &c->x, 1);", "INY": "gm_step_x(c, &c->y, 1);",
            "DEX": "gm_step_x(c, &c->x, -1);", "DEY": "gm_step_x(c, &c->y, -1);",
            "CLC": "rh_set_c(c, 0);", "SEC": "rh_set_c(c, 1);", "CLV": "rh_set_v(c, 0);",
            "CLI": "gm_set_i(c, 0);", "SEI": "gm_set_i(c, 1);",
            "CLD": "gm_set_d(c, 0);", "SED": "gm_set_d(c, 1);", "NOP": "",
            "PHP": "pack_p(c); rh_push8(c, c->p);", "PHB": "rh_push8(c, c->db);",
            "PHK": "rh_push8(c, c->pb);", "PHD": "rh_push16(c, c->d);",
            "PLP": "c->p = rh_pull8(c); unpack_p(c);",
            "PLB": "c->db = rh_pull8(c); rh_set_nz8(c, c->db);",
            "PLD": "c->d = rh_pull16(c); rh_set_nz16(c, c->d);",
        }
        if ins.mode == "ACC":
            a("    if (c->flag_m) gm_acc(c, %s);" % self.shift_expr(ins.mnem, "c->a", 1))
            a("    else c->a = %s;" % self.shift_expr(ins.mnem, "c->a", 2))
            return
        if mn in simple:
            if simple[mn]:
                a("    " + simple[mn])
            return
        if mn == "PEA":
            a("    rh_push16(c, 0x%s);" % hx(ins.operand))
        elif mn == "PHA":
            a("    rh_push8(c, (uint8_t)c->a);" if m else "    rh_push16(c, c->a);")
        elif mn in ("PHX", "PHY"):
            r = "c->x" if mn == "PHX" else "c->y"
            a("    rh_push8(c, (uint8_t)%s);" % r if x else "    rh_push16(c, %s);" % r)
        elif mn == "PLA":
            a("    gm_load_a(c, %s, %d);" % ("rh_pull8(c)" if m else "rh_pull16(c)", 1 if m else 2))
        elif mn in ("PLX", "PLY"):
            r = "&c->x" if mn == "PLX" else "&c->y"
            a("    gm_load_x(c, %s, %s, %d);" % (r, "rh_pull8(c)" if x else "rh_pull16(c)", 1 if x else 2))
        else:
            raise GenError("no form for %s" % mn)


def unsafe24(a24, w):
    def io(v):
        return not (v & 0x400000) and 0x2000 <= (v & 0xFFFF) <= 0x5FFF
    return io(a24) or (w == 2 and (io((a24 + 1) & 0xFFFFFF) or (a24 & 0xFFFF) == 0xFFFF))


# ---------------------------------------------------------------- files

HEADER_NOTE = "// Generated by tools/recomp/recomp.py from the guest listings; do not edit.\n"


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def build(prog, out_dir):
    functions = {}  # unit name -> [Function]
    for u in prog.units:
        fns = []
        for addr in sorted(u.entries):
            a24 = u.bank << 16 | addr
            for mx in u.entries[addr]:
                decode_mx = u.same_code.get((addr, mx), mx)
                fn = Function(prog, u, a24, mx, decode_mx)
                fn.first_insn = fn.insns[(a24, decode_mx)]
                check_exits(u, fn)
                fns.append(fn)
        functions[u.name] = fns
    decoded = {}
    for fns in functions.values():
        for fn in fns:
            for (pc24, _), ins in fn.insns.items():
                decoded.setdefault(pc24, []).append(ins)
    for pc24, why in sorted(prog.stops.items()):
        if pc24 not in decoded:
            raise GenError("stop at $%06X (%s): no function decodes that PC" % (pc24, why))
    for pc24 in sorted(prog.inline):
        if pc24 not in decoded:
            raise GenError("inline at $%06X: no function decodes that PC" % pc24)
        for ins in decoded[pc24]:
            if ins.kind != "insn" or not (ins.mnem in ("JMP", "BRA", "BRL") or ins.mnem in BRANCHES):
                raise GenError("inline at $%06X: %s is no jump or branch" % (pc24, ins.mnem))
    for u in prog.units:
        for (entry, mx, kind, pc) in u.exits:
            fn = [f for f in functions[u.name] if f.entry24 == (u.bank << 16 | entry) and f.mx == mx]
            if not fn:
                raise GenError("%s: exit of $%s %s, which is not generated" % (
                    u.path, hx(entry), variant_name(*mx)))
            if (kind, pc) not in fn[0].exits:
                raise GenError("%s: %s has no %s exit at $%s (decoded exits: %s)" % (
                    u.path, fn[0].name, kind, hx(pc),
                    ", ".join("%s $%s" % (k, hx(p)) for k, p in sorted(fn[0].exits))))

    all_names = []
    for u in prog.units:
        for fn in functions[u.name]:
            all_names.append(fn.name)
    # Program-wide header.
    h = [HEADER_NOTE, "#pragma once\n", '#include "runtime/exec/contract/cpu_state.h"\n',
         '#include "runtime/exec/contract/dispatch.h"\n', '#include "runtime/exec/contract/recomp_check.h"\n',
         '\nextern "C" {\n']
    for u in prog.units:
        if not functions[u.name] and not u.rows:
            continue
        h.append("\n// %s\n" % u.name)
        for fn in functions[u.name]:
            h.append("int32_t %s(CpuState* c);\n" % fn.name)
        for addr in sorted(u.entries):
            h.append("int32_t %s(CpuState* c);\n" % alias_name(u.bank << 16 | addr))
        h.append("extern const DispatchEntry %s_rows[];\nextern const uint32_t %s_row_count;\n" % (
            u.name, u.name))
        if functions[u.name]:
            h.append("extern RecompFnCheck %s_checks[];\nextern const RecompCodeSpan %s_code_spans[];\n"
                     "extern const uint8_t %s_code_bytes[];\n" % (u.name, u.name, u.name))
    h.append("}\n")
    write_if_changed(os.path.join(out_dir, "game_functions.h"), "".join(h))

    outputs = []
    for u in prog.units:
        if not functions[u.name] and not u.rows:
            continue
        text = unit_source(prog, u, functions[u.name])
        path = os.path.join(out_dir, u.name + ".cpp")
        write_if_changed(path, text)
        outputs.append(path)

    rows = sorted(prog.rows)
    d = [HEADER_NOTE, '#include "game_functions.h"\n\n',
         "// Every dispatch row of the program, sorted by address.\n",
         'extern "C" {\n',
         "const DispatchEntry recomp_main_dispatch[%d] = {\n" % max(1, len(rows))]
    for a24 in rows:
        d.append("    %s,\n" % row_text(prog, a24))
    if not rows:
        d.append("    {0, {nullptr, nullptr, nullptr, nullptr}, 0},\n")
    d.append("};\nconst uint32_t recomp_main_dispatch_count = %d;\n" % len(rows))
    checked = [u for u in prog.units if functions[u.name]]
    d.append("\n// Every unit's functions with the guest bytes they embody, for the check\n"
             "// against the loaded image.\n")
    d.append("const RecompUnitCheck recomp_main_checks[%d] = {\n" % max(1, len(checked)))
    for u in checked:
        d.append("    {%s_checks, %d, %s_code_spans, %s_code_bytes},\n" % (
            u.name, len(functions[u.name]), u.name, u.name))
    if not checked:
        d.append("    {nullptr, 0, nullptr, nullptr},\n")
    d.append("};\nconst uint32_t recomp_main_check_count = %d;\n" % len(checked))
    d.append("const RamGuardEntry recomp_main_ram_guard[1] = {{0xFFFFFFFFu, 0, 0}};\n"
             "const uint32_t recomp_main_ram_guard_count = 1;\n"
             "const ResumeEntry* const recomp_main_resume = nullptr;\n"
             "const uint32_t recomp_main_resume_count = 0;\n"
             "const uint8_t recomp_main_image_sha256[32] = {0};\n"
             'const char* const recomp_main_program_digest = "";\n'
             'const char* const recomp_main_generation_digest = "";\n}\n')
    write_if_changed(os.path.join(out_dir, "game_dispatch.cpp"), "".join(d))
    for n in prog.notes:
        print("recomp: note: " + n)


def row_text(prog, a24):
    vs = prog.variants.get(a24, {})
    cells = []
    for i in range(4):
        mx = (i >> 1, i & 1)
        cells.append(vs.get(mx, "nullptr"))
    return "{0x%06X, {%s}, 0}" % (a24, ", ".join(cells))


def check_exits(u, fn):
    pass


def embodied_spans(fn):
    """The guest bytes the function's body embodies, as (address24, length)
    runs in address order: every instruction it translates (copies and
    inlined code included), not the ones it hands over at."""
    addrs = set()
    for ins in fn.insns.values():
        if ins.kind == "insn":
            for i in range(ins.len):
                addrs.add((ins.pc24 & 0xFF0000) | ((ins.pc + i) & 0xFFFF))
    spans = []
    for a in sorted(addrs):
        if spans and spans[-1][0] + spans[-1][1] == a and (a & 0xFFFF) != 0:
            spans[-1][1] += 1
        else:
            spans.append([a, 1])
    return [tuple(s) for s in spans]


def code_tables(prog, u, fns):
    span_rows, fn_rows, data = [], [], []
    for fn in fns:
        spans = embodied_spans(fn)
        fn_rows.append('    {"%s", %d, %d, 1},\n' % (fn.name, len(span_rows), len(spans)))
        for a24, n in spans:
            span_rows.append("    {0x%06X, %d, %d},\n" % (a24, n, len(data)))
            data.extend(prog.image.byte((a24 & 0xFF0000) | ((a24 + i) & 0xFFFF)) for i in range(n))
    out = ["\n// The guest bytes each function embodies, checked against the loaded image.\n",
           "const uint8_t %s_code_bytes[%d] = {" % (u.name, max(1, len(data)))]
    for i, b in enumerate(data):
        out.append(("\n    " if i % 16 == 0 else " ") + "0x%02X," % b)
    out.append("\n};\nconst RecompCodeSpan %s_code_spans[%d] = {\n" % (u.name, max(1, len(span_rows))))
    out.extend(span_rows or ["    {0, 0, 0},\n"])
    out.append("};\nRecompFnCheck %s_checks[%d] = {\n" % (u.name, len(fn_rows)))
    out.extend(fn_rows)
    out.append("};\n")
    return "".join(out)


def unit_source(prog, u, fns):
    out = [HEADER_NOTE,
           "// Guest window $%02X:%s-$%02X:%s.\n" % (u.bank, hx(u.first), u.bank, hx(u.last)),
           '#include "game/recomp_game.h"\n#include "game_functions.h"\n\n',
           "namespace {\n\n",
           "// The unit's own P-flag helpers.\n",
           "[[maybe_unused]] void unpack_p(CpuState* c) { rh_unpack_p(c, c->p); }\n",
           "[[maybe_unused]] void pack_p(CpuState* c) { c->p = rh_pack_p(c); }\n\n"]
    bodies = []
    callees = {}
    for fn in fns:
        e = Emitter(fn, prog.exact)
        bodies.append("\n".join(e.emit()) + "\n")
        callees.update(e.callees)
    for name in sorted(callees):
        t = callees[name]
        cells = [prog.native(t, (i >> 1, i & 1)) or "nullptr" for i in range(4)]
        out.append("RecompFn const %s[4] = {%s};\n" % (name, ", ".join(cells)))
    out.append("\n}  // namespace\n\nextern \"C\" {\n\n")
    out.append("\n".join(bodies))
    out.append("\n// Void aliases, in address order.\n")
    for addr in sorted(u.entries):
        a24 = u.bank << 16 | addr
        cells = [prog.native(a24, (i >> 1, i & 1)) or "nullptr" for i in range(4)]
        out.append("int32_t %s(CpuState* c) {\n"
                   "  static RecompFn const variants[4] = {%s};\n"
                   '  return rh_alias(c, "%s", 0x%06X, variants);\n'
                   "}\n" % (alias_name(a24), ", ".join(cells), alias_name(a24), a24))
    if fns:
        out.append(code_tables(prog, u, fns))
    rows = sorted([u.bank << 16 | a for a in u.entries] + [u.bank << 16 | a for a in u.rows])
    out.append("\n// The unit's run of dispatch rows.\n")
    out.append("const DispatchEntry %s_rows[%d] = {\n" % (u.name, max(1, len(rows))))
    for a24 in rows:
        out.append("    %s,\n" % row_text(prog, a24))
    out.append("};\nconst uint32_t %s_row_count = %d;\n\n}  // extern \"C\"\n" % (u.name, len(rows)))
    return "".join(out)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--opcodes", required=True)
    ap.add_argument("--image", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--exact", action="store_true",
                    help="every boundary and charge in full, widths tested at run time")
    ap.add_argument("meta", nargs="+")
    args = ap.parse_args(argv)
    try:
        prog = Program(load_opcodes(args.opcodes), Image(args.image), [Unit(p) for p in args.meta])
        prog.exact = args.exact
        os.makedirs(args.out, exist_ok=True)
        build(prog, args.out)
    except GenError as e:
        print("recomp: error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
