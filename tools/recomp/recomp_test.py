#!/usr/bin/env python3
"""Tests of the recompiler on a small hand-made program: widths after a call
and after PLP, a jump into another window copied inline, a tail jump, a callee
and a jump target of a unit not generated yet, two units in one dispatch
table, two variants with the same code, and the checks that make a wrong
reconstruction fail. Usage: recomp_test.py <opcodes file>."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import recomp  # noqa: E402

OPCODES = None

# $00:8000 (entry, M0X0): JSR $8100 (leaves M = 1); LDA #$12; REP #$20; PHP;
# PLP; LDA #$3456; JSR $C000 (a unit not generated); JMP $8805 (no entry: the
# code at $8805 in the next window is copied in); $8805 NOP; $8806 JMP $8200
# (an entry: a tail jump).
# $00:8100 (entry, M0X0): SEP #$20; RTS.
# $00:8200 (entry, M0X0, and M1X0 as the same code): REP #$30; RTS.
PROGRAM = {
    0x8000: [0x20, 0x00, 0x81, 0xA9, 0x12, 0xC2, 0x20, 0x08, 0x28, 0xA9, 0x56, 0x34,
             0x20, 0x00, 0xC0, 0x4C, 0x05, 0x88],
    0x8100: [0xE2, 0x20, 0x60],
    0x8200: [0xC2, 0x30, 0x60],
    0x8805: [0xEA, 0x4C, 0x00, 0x82],
}

META_8000 = """unit 00 8000 87FF
entry 8000 M0X0
entry 8100 M0X0
entry 8200 M0X0 M1X0
same_code 8200 M1X0 M0X0
foreign 00:C000 M0X0
after_call 8100 M1X0
after_plp 8008 M0X0
anchor M1X0 8003 2 2 0
anchor M0X0 8009 3 3 0
anchor M0X0 8007 1 3 1
exit 8000 M0X0 tail 8806
exit 8100 M0X0 rts 8102
"""


class RecompTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.image = bytearray([0xFF] * 0x20000)
        for addr, code in PROGRAM.items():
            self.image[addr - 0x8000:addr - 0x8000 + len(code)] = bytes(code)

    def tearDown(self):
        self.dir.cleanup()

    # exact: the reference form (every boundary in full, widths tested at
    # run time); test_fast_form ties the fast form to it.
    def run_gen(self, meta=META_8000, out="out", extra=(), exact=False):
        d = self.dir.name
        with open(os.path.join(d, "image.sfc"), "wb") as f:
            f.write(self.image)
        with open(os.path.join(d, "u.meta"), "w") as f:
            f.write(meta)
        units = [recomp.Unit(p) for p in [os.path.join(d, "u.meta")] + list(extra)]
        prog = recomp.Program(recomp.load_opcodes(OPCODES), recomp.Image(os.path.join(d, "image.sfc")), units)
        prog.exact = exact
        outdir = os.path.join(d, out)
        os.makedirs(outdir, exist_ok=True)
        recomp.build(prog, outdir)
        files = {}
        for n in sorted(os.listdir(outdir)):
            with open(os.path.join(outdir, n)) as f:
                files[n] = f.read()
        return files

    def function(self, text, name):
        start = text.index("int32_t %s(CpuState* c) {" % name)
        return text[start:text.index("\n}\n", start) + 3]

    def test_program(self):
        files = self.run_gen()
        src = files["bank_00_8000.cpp"]
        main = self.function(src, "bank_00_8000_M0X0")
        # The width after the call and after PLP follow the metadata (the
        # anchors at $8003 and $8009 would fail otherwise).
        self.assertIn("RH_JSR(c, 0x8000, 0x8100, rh_variant(c, callee_00_8100));", main)
        self.assertIn("RecompFn const callee_00_8100[4] = {bank_00_8100_M0X0, nullptr, nullptr, nullptr};", src)
        # The callee of a unit not generated yet goes to the interpreter.
        self.assertIn("RecompFn const callee_00_C000[4] = {nullptr, nullptr, nullptr, nullptr};", src)
        # The code at $8805 (next window) is copied into the function; the jump
        # to the entry $8200 is a tail jump.
        self.assertIn("RH_BOUNDARY(c, 0x8805);", main)
        self.assertIn("RH_TAIL(c, &f, bank_00_8200_M0X0);", main)
        # Two names, one code.
        a = self.function(src, "bank_00_8200_M0X0")
        b = self.function(src, "bank_00_8200_M1X0")
        self.assertEqual(a.replace("M0X0", "MxXx"), b.replace("M1X0", "MxXx"))
        # Aliases in address order, and the rows.
        self.assertLess(src.index("int32_t bank_00_8000(CpuState"), src.index("int32_t bank_00_8100(CpuState"))
        self.assertLess(src.index("int32_t bank_00_8100(CpuState"), src.index("int32_t bank_00_8200(CpuState"))
        self.assertIn("{0x008200, {bank_00_8200_M0X0, nullptr, bank_00_8200_M1X0, nullptr}, 0}",
                      files["game_dispatch.cpp"])
        self.assertNotIn("bank_00_8800.cpp", files)

    def test_units_share_one_table_and_jumps_to_ungenerated_entries_hand_over(self):
        # $00:8300 (entry): JMP to $C100, an entry of a unit not generated
        # yet (whose bytes are not there); a second unit $00:8800-$8FFF with
        # an entry at $8900 and a row without variants at $8850.
        self.image[0x8300 - 0x8000:0x8303 - 0x8000] = bytes([0x4C, 0x00, 0xC1])
        self.image[0x8900 - 0x8000] = 0x60
        meta = META_8000 + "entry 8300 M0X0\nforeign 00:C100 M0X0\n"
        d = self.dir.name
        with open(os.path.join(d, "v.meta"), "w") as f:
            f.write("unit 00 8800 8FFF\nentry 8900 M1X1\nrow 8850\nexit 8900 M1X1 rts 8900\n")
        files = self.run_gen(meta, extra=[os.path.join(d, "v.meta")])
        f = self.function(files["bank_00_8000.cpp"], "bank_00_8300_M0X0")
        self.assertIn("RH_TIER_DOWN(c, &f, 0x8300);", f)
        self.assertNotIn("RH_BOUNDARY(c, 0xC100)", f)
        table = files["game_dispatch.cpp"]
        rows = [table.index("{0x%06X," % a) for a in (0x8000, 0x8100, 0x8200, 0x8300, 0x8850, 0x8900)]
        self.assertEqual(rows, sorted(rows))
        self.assertIn("recomp_main_dispatch_count = 6;", table)
        self.assertIn("bank_00_8900_M1X1", files["bank_00_8800.cpp"])

    def test_a_foreign_entry_may_be_a_row_its_unit_has_not_translated(self):
        # $8300 calls $8850, a row of the second unit without variants yet;
        # a foreign line for it is no contradiction, but one for an entry
        # that lacks the named variant is.
        self.image[0x8300 - 0x8000:0x8304 - 0x8000] = bytes([0x20, 0x50, 0x88, 0x60])
        d = self.dir.name
        with open(os.path.join(d, "v.meta"), "w") as f:
            f.write("unit 00 8800 8FFF\nentry 8900 M1X1\nrow 8850\n")
        self.image[0x8900 - 0x8000] = 0x60
        meta = META_8000 + "entry 8300 M0X0\nforeign 00:8850 M0X0\n"
        files = self.run_gen(meta, extra=[os.path.join(d, "v.meta")])
        self.assertIn("RecompFn const callee_00_8850[4] = {nullptr, nullptr, nullptr, nullptr};",
                      files["bank_00_8000.cpp"])
        with self.assertRaises(recomp.GenError):
            self.run_gen(META_8000 + "entry 8300 M0X0\nforeign 00:8900 M0X0\n",
                         extra=[os.path.join(d, "v.meta")])

    def test_output_is_deterministic(self):
        self.assertEqual(self.run_gen(out="a"), self.run_gen(out="b"))

    def test_wrong_reconstructions_fail(self):
        cases = [
            ("an anchor that does not fit", META_8000.replace("anchor M1X0 8003 2 2 0", "anchor M1X0 8003 2 3 0"),
             "the anchor says"),
            ("a width lost after the call", META_8000.replace("after_call 8100 M1X0\n", ""),
             "but the anchors there are for M1X0"),
            ("a hand-over on a translated opcode", META_8000 + "handover 800F\n", "which the generator translates"),
            ("PLP without its widths", META_8000.replace("after_plp 8008 M0X0\n", ""), "PLP without"),
            ("an exit that is not there", META_8000 + "exit 8100 M0X0 rtl 8102\n", "has no rtl exit"),
        ]
        for what, meta, message in cases:
            with self.subTest(what):
                with self.assertRaises(recomp.GenError) as e:
                    self.run_gen(meta)
                self.assertIn(message, str(e.exception))

    def test_indirect_indexed_modes_and_test_and_set(self):
        # Each case: opcode bytes at $8300 (then RTS), the variant, the anchor
        # (bytes, cycles, internal) and lines the function must hold.
        cases = [
            ("TSB dp", [0x04, 0x10], (0, 0), (2, 7, 1),
             ["if (rh_dp_unsafe(ea, 2))", "rh_dp_penalty(c);", "v = gm_test_bits(c, v, 2, 1);"]),
            ("TRB dp", [0x14, 0x10], (1, 0), (2, 5, 1), ["v = gm_test_bits(c, v, 1, 0);"]),
            ("TSB abs", [0x0C, 0x00, 0x03], (1, 0), (3, 6, 1),
             ["if (rh_io24(ea))", "v = gm_test_bits(c, v, 1, 1);"]),
            ("TRB abs", [0x1C, 0x00, 0x03], (0, 0), (3, 8, 1), ["v = gm_test_bits(c, v, 2, 0);"]),
            # The pointer's two bytes must end by $1FFF: $1FFE passes, $1FFF hands over.
            ("(sr,S),Y", [0xB3, 0x05], (0, 0), (2, 8, 2),
             ["uint16_t pa = (uint16_t)(c->s + 0x05);", "if (pa > 0x1FFE) RH_TIER_DOWN",
              "ea = (pointer + c->y) & 0xFFFFFFu;"]),
            ("(dp),Y", [0xB1, 0xF0], (1, 1), (2, 5, 0),
             ["uint16_t pa = (uint16_t)(c->d + 0xF0);", "if (pa > 0x1FFE) RH_TIER_DOWN",
              "rh_dp_penalty(c);", "rh_index_penalty(c, pointer, ea);"]),
            ("(dp),Y 16-bit X", [0xB1, 0xF0], (0, 0), (2, 7, 1), ["if (pa > 0x1FFE) RH_TIER_DOWN"]),
            # Stack-relative data in bank $00: both bytes of a word outside
            # $2000-$5FFF and not wrapping at $FFFF, with no D penalty.
            ("sr 16-bit", [0x63, 0x01], (0, 0), (2, 5, 1),
             ["uint16_t ea = (uint16_t)(c->s + 0x01);",
              "if (rh_dp_unsafe(ea, 2)) RH_TIER_DOWN(c, &f, 0x8300);", "rh_read16_d(c, ea)"]),
            ("sr 8-bit", [0x83, 0x03], (1, 0), (2, 4, 1),
             ["uint16_t ea = (uint16_t)(c->s + 0x03);", "if (rh_dp_unsafe(ea, 1)) RH_TIER_DOWN"]),
            # Three pointer bytes: $1FFD passes, $1FFE hands over.
            ("[dp],Y", [0xB7, 0xF0], (0, 0), (2, 7, 0),
             ["if (pa > 0x1FFD) RH_TIER_DOWN", "(uint32_t)g_ram[pa + 2] << 16) + c->y) & 0xFFFFFFu;",
              "if (rh_unsafe24(ea, 2) || (ea & 0xFFFF) == 0xFFFF) RH_TIER_DOWN"]),
        ]
        for what, code, mx, anchor, lines in cases:
            with self.subTest(what):
                self.image[0x300:0x300 + len(code) + 1] = bytes(code + [0x60])
                v = recomp.variant_name(*mx)
                meta = META_8000 + "entry 8300 %s\nanchor %s 8300 %d %d %d\n" % ((v, v) + anchor)
                f = self.function(self.run_gen(meta)["bank_00_8000.cpp"], "bank_00_8300_" + v)
                for line in lines:
                    self.assertIn(line, f)
                if what != "(dp),Y":
                    self.assertNotIn("rh_index_penalty", f)
                if what.startswith("sr"):
                    self.assertNotIn("rh_dp_penalty", f)
                wrong = META_8000 + "entry 8300 %s\nanchor %s 8300 %d %d %d\n" % (
                    v, v, anchor[0], anchor[1] + 1, anchor[2])
                with self.assertRaises(recomp.GenError):
                    self.run_gen(wrong)

    def test_plp_restores_each_variants_entry_widths(self):
        # $8400 (M0X0, M1X0, M1X1): PHP; SEP #$30; PLP; LDA #imm; (NOP;) RTS.
        # The immediate after the PLP is one or two bytes by the entry's M.
        self.image[0x400:0x408] = bytes([0x08, 0xE2, 0x30, 0x28, 0xA9, 0x12, 0xEA, 0x60])
        meta = META_8000 + ("entry 8400 M0X0 M1X0 M1X1\nafter_plp 8403 entry\n"
                            "anchor M0X0 8404 3 3 0\nanchor M1X0 8404 2 2 0\nanchor M1X1 8404 2 2 0\n")
        src = self.run_gen(meta)["bank_00_8000.cpp"]
        f = self.function(src, "bank_00_8400_M0X0")
        self.assertIn("gm_load_a(c, 0xEA12, 2);", f)
        self.assertNotIn("RH_BOUNDARY(c, 0x8406)", f)
        for v in ("M1X0", "M1X1"):
            f = self.function(src, "bank_00_8400_" + v)
            self.assertIn("gm_load_a(c, 0x12, 1);", f)
            self.assertIn("RH_BOUNDARY(c, 0x8406);  // NOP", f)
        # One width for all: the M0X0 variant would go on with 8-bit A.
        src = self.run_gen(meta.replace("after_plp 8403 entry", "after_plp 8403 M1X1"))["bank_00_8000.cpp"]
        self.assertIn("gm_load_a(c, 0x12, 1);", self.function(src, "bank_00_8400_M0X0"))
        with self.assertRaises(recomp.GenError) as e:
            self.run_gen(meta.replace("after_plp 8403 entry", "after_plp 8403 entrance"))
        self.assertIn("bad variant", str(e.exception))

    def test_widths_after_calls_and_plp_are_checked_at_run_time(self):
        src = self.run_gen(exact=True)["bank_00_8000.cpp"]
        main = self.function(src, "bank_00_8000_M0X0")
        # After the call to $8100 (M1X0 by after_call), after the PLP (M0X0)
        # and after the call to the foreign $C000, where the code it goes on
        # to (a NOP, then the tail jump into $8200) reads neither width: E only.
        self.assertIn("if (rh_widths_differ(c, 1, 0)) RH_TIER_DOWN(c, &f, 0x8003);", main)
        self.assertIn("if (rh_widths_differ(c, 0, 0)) RH_TIER_DOWN(c, &f, 0x8009);", main)
        self.assertIn("if (rh_widths_differ(c, 2, 2)) RH_TIER_DOWN(c, &f, 0x800F);", main)
        # Nowhere else: the test sits only where a return or a PLP arrives.
        self.assertEqual(main.count("rh_widths_differ"), 3)
        # The guard comes before the instruction is charged.
        at = main.index("RH_TIER_DOWN(c, &f, 0x8003);")
        self.assertLess(at, main.index("rh_insn(c, 0x8003"))

    def test_plp_giving_back_the_entry_widths_checks_the_variants_own(self):
        # $8400 (M0X0, and M1X0 as the same code): PHP; REP #$30; PLP; INC A;
        # RTS. The M1X0 variant runs the M0X0 decode, but its PLP gives back
        # M = 1.
        self.put(0x8400, [0x08, 0xC2, 0x30, 0x28, 0x1A, 0x60])
        meta = META_8000 + "entry 8400 M0X0 M1X0\nsame_code 8400 M1X0 M0X0\nafter_plp 8403 entry\n"
        src = self.run_gen(meta)["bank_00_8000.cpp"]
        self.assertIn("if (rh_widths_differ(c, 0, 0)) RH_TIER_DOWN(c, &f, 0x8404);",
                      self.function(src, "bank_00_8400_M0X0"))
        self.assertIn("if (rh_widths_differ(c, 1, 0)) RH_TIER_DOWN(c, &f, 0x8404);",
                      self.function(src, "bank_00_8400_M1X0"))

    def test_only_the_widths_the_code_reads_are_checked(self):
        # $8400: JSR $8500; SEP #$20; LDX #$01; RTS: X is read, M is set first.
        # $8410: JSR $8500; PHB; PLB; BRA +0; REP #$30; RTS: neither is read.
        # $8420: JSR $8500; BEQ +2; LDA #$01; RTS: one path reads both.
        self.put(0x8400, [0x20, 0x00, 0x85, 0xE2, 0x20, 0xA2, 0x01, 0x60])
        self.put(0x8410, [0x20, 0x00, 0x85, 0x8B, 0xAB, 0x80, 0x00, 0xC2, 0x30, 0x60])
        self.put(0x8420, [0x20, 0x00, 0x85, 0xF0, 0x02, 0xA9, 0x01, 0x60])
        self.put(0x8500, [0x60])
        meta = META_8000 + "entry 8400 M1X1\nentry 8410 M1X1\nentry 8420 M1X1\nentry 8500 M1X1\n"
        src = self.run_gen(meta)["bank_00_8000.cpp"]
        self.assertIn("if (rh_widths_differ(c, 2, 1)) RH_TIER_DOWN(c, &f, 0x8403);",
                      self.function(src, "bank_00_8400_M1X1"))
        self.assertIn("if (rh_widths_differ(c, 2, 2)) RH_TIER_DOWN(c, &f, 0x8413);",
                      self.function(src, "bank_00_8410_M1X1"))
        self.assertIn("if (rh_widths_differ(c, 1, 1)) RH_TIER_DOWN(c, &f, 0x8423);",
                      self.function(src, "bank_00_8420_M1X1"))

    def put(self, addr, code):
        self.image[addr - 0x8000:addr - 0x8000 + len(code)] = bytes(code)

    def test_stop_ends_the_function_at_a_translatable_instruction(self):
        # $8500: LDA #$1234; STA $10 (the stop); RTS.
        self.put(0x8500, [0xA9, 0x34, 0x12, 0x85, 0x10, 0x60])
        meta = META_8000 + "entry 8500 M0X0\nstop 8503 a port access on every run\nexit 8500 M0X0 tier 8503\n"
        f = self.function(self.run_gen(meta)["bank_00_8000.cpp"], "bank_00_8500_M0X0")
        self.assertIn("// stop: a port access on every run\n    RH_TIER_DOWN(c, &f, 0x8503);", f)
        self.assertNotIn("rh_insn(c, 0x8503", f)
        self.assertNotIn("0x8505", f)
        for what, bad, message in [("a PC not decoded", "stop 8504 inside an instruction", "no function decodes"),
                                   ("no reason", "stop 8503", "needs a PC and a reason")]:
            with self.subTest(what):
                with self.assertRaises(recomp.GenError) as e:
                    self.run_gen(META_8000 + "entry 8500 M0X0\n" + bad + "\n")
                self.assertIn(message, str(e.exception))

    def test_jumps_back_to_the_own_entry_loop_and_inline_sites_stay_inside(self):
        # $8600: DEX; BNE $8600; RTS (a loop). $8610 (M0X0, M1X0): SEP #$20;
        # BRA $8610: a loop for M1X0, a tail jump to the M1X0 variant from
        # M0X0. $8620: BRA $8200 with `inline`: the code of the entry $8200
        # is copied in.
        self.put(0x8600, [0xCA, 0xD0, 0xFD, 0x60])
        self.put(0x8610, [0xE2, 0x20, 0x80, 0xFC])
        self.put(0x8620, [0x82] + list(((0x8200 - 0x8623) & 0xFFFF).to_bytes(2, "little")))
        meta = META_8000 + "entry 8600 M0X0\nentry 8610 M0X0 M1X0\nentry 8620 M0X0\ninline 8620\n"
        src = self.run_gen(meta)["bank_00_8000.cpp"]
        loop = self.function(src, "bank_00_8600_M0X0")
        self.assertIn("if (!c->flag_z) { rh_branch_taken(c); goto L_8600_M0X0; }", loop)
        self.assertNotIn("RH_TAIL", loop)
        self.assertIn("goto L_8610_M1X0;", self.function(src, "bank_00_8610_M1X0"))
        self.assertIn("RH_TAIL(c, &f, bank_00_8610_M1X0);", self.function(src, "bank_00_8610_M0X0"))
        inl = self.function(src, "bank_00_8620_M0X0")
        self.assertIn("RH_BOUNDARY(c, 0x8200);", inl)
        self.assertNotIn("RH_TAIL", inl)
        without = self.function(self.run_gen(meta.replace("inline 8620\n", ""))["bank_00_8000.cpp"],
                                "bank_00_8620_M0X0")
        self.assertIn("RH_TAIL(c, &f, bank_00_8200_M0X0);", without)
        for what, bad, message in [("a site that is no jump", "inline 8000", "is no jump or branch"),
                                   ("a PC not decoded", "inline 8621", "no function decodes")]:
            with self.subTest(what):
                with self.assertRaises(recomp.GenError) as e:
                    self.run_gen(meta.replace("inline 8620", bad))
                self.assertIn(message, str(e.exception))

    def test_jump_to_an_entry_without_the_variant(self):
        # $8420 (M1X1): JMP $8200, which has no M1X1 variant; $8430 (M1X1):
        # BNE $8433; RTS; $8433 JMP $8200.
        self.put(0x8420, [0x4C, 0x00, 0x82])
        self.put(0x8430, [0xD0, 0x01, 0x60, 0x4C, 0x00, 0x82])
        meta = META_8000 + "entry 8420 M1X1\nentry 8430 M1X1\n"
        src = self.run_gen(meta)["bank_00_8000.cpp"]
        self.assertIn("// no native bank_00_8200_M1X1\n    RH_TIER_DOWN(c, &f, 0x8420);",
                      self.function(src, "bank_00_8420_M1X1"))
        src = self.run_gen(meta + "missing_variant_jump target\n", exact=True)["bank_00_8000.cpp"]
        f = self.function(src, "bank_00_8420_M1X1")
        self.assertIn("rh_insn(c, 0x8420, 3, 0x82, 3, 0);\n    RH_TIER_DOWN_AT(c, &f, 0x8200, 0x8420);", f)
        self.assertIn("RH_TIER_DOWN_AT(c, &f, 0x8200, 0x8433);", self.function(src, "bank_00_8430_M1X1"))
        with self.assertRaises(recomp.GenError) as e:
            self.run_gen(meta + "missing_variant_jump both\n")
        self.assertIn("site or target", str(e.exception))

    def test_each_function_records_the_bytes_it_embodies(self):
        # $8000's function embodies its own instructions and the copy of
        # $8805-$8806 from the next window; $8200 M1X0 is the same code as
        # M0X0 and embodies the same bytes. A hand-over instruction is not
        # embodied.
        meta = META_8000.replace("exit 8000 M0X0 tail 8806\n", "") + "handover 8806\n"
        self.image[0x806] = 0x54  # MVN, not translated
        files = self.run_gen(meta)
        src = files["bank_00_8000.cpp"]
        spans = src[src.index("bank_00_8000_code_spans"):src.index("RecompFnCheck bank_00_8000_checks")]
        self.assertIn("{0x008000, 18, 0},", spans)
        self.assertIn("{0x008805, 1, 18},", spans)
        self.assertIn('{"bank_00_8000_M0X0", 0, 2, 1},', src)
        self.assertIn('{"bank_00_8200_M1X0", 4, 1, 1},', src)
        data = src[src.index("bank_00_8000_code_bytes"):]
        self.assertIn("0x20, 0x00, 0x81, 0xA9, 0x12,", data)
        self.assertIn("{bank_00_8000_checks, 4, bank_00_8000_code_spans, bank_00_8000_code_bytes},",
                      files["game_dispatch.cpp"])
        self.assertIn("recomp_main_check_count = 1;", files["game_dispatch.cpp"])

    def test_untranslated_opcode_needs_a_hand_over(self):
        self.image[0x8806 - 0x8000] = 0x54  # MVN where the tail jump was
        with self.assertRaises(recomp.GenError) as e:
            self.run_gen(META_8000.replace("exit 8000 M0X0 tail 8806\n", ""))
        self.assertIn("no hand-over is declared", str(e.exception))
        files = self.run_gen(META_8000.replace("exit 8000 M0X0 tail 8806\n", "handover 8806\n"))
        self.assertIn("RH_TIER_DOWN(c, &f, 0x8806);", files["bank_00_8000.cpp"])

    @staticmethod
    def without_runs(text):
        """The text without the fast runs' copies on the register record."""
        out = []
        in_run = False
        for line in text.split("\n"):
            if line.startswith("  if (RH_LIKELY(rh_run_begin("):
                in_run = True
            if in_run:
                in_run = line != "  }"
                continue
            out.append(line)
        return "\n".join(out)

    @staticmethod
    def as_exact(fast):
        """The fast form read back as the reference form: the quiet run's
        lines dropped, its sequences named as the full ones."""
        out = []
        # A fast run's copy on the register record (test_fast_runs).
        for line in RecompTest.without_runs(fast).split("\n"):
            if line in ("  rh_quiet_begin(c, &f.q);", "    rh_quiet_begin(c, &f.q);", "    rh_quiet_sync(c, &f.q);",
                        "  CpuState run_;", "  RhRun k_;"):
                continue
            line = line.replace("if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(", "RH_BOUNDARY(")
            line = line.replace("rh_quiet_start(c, &f.q);", "rh_insn_start(c);")
            line = line.replace("rh_charge(c, &f.q, ", "rh_insn(c, ")
            out.append(line)
        # The labels only the runs' ends go to.
        text = "\n".join(out)
        return "\n".join(l for l in out
                         if not (l.startswith("L_") and l.endswith(":") and "goto %s;" % l[:-1] not in text))

    def test_fast_form(self):
        # Apart from the quiet run's bookkeeping, the fast form is the
        # reference form: the same guards, charges, effects and ways out.
        exact = self.run_gen(exact=True, out="exact")
        fast = self.run_gen(exact=False, out="fast")
        self.assertEqual(sorted(exact), sorted(fast))
        for name in exact:
            self.assertEqual(self.as_exact(fast[name]), exact[name], name)
        main = self.function(fast["bank_00_8000.cpp"], "bank_00_8000_M0X0")
        self.assertIn('RH_PROLOGUE(c, &f, "bank_00_8000_M0X0", 0x8000);\n  rh_quiet_begin(c, &f.q);', main)
        self.assertIn("    rh_quiet_sync(c, &f.q);\n    RH_JSR(c, 0x8000, 0x8100, rh_variant(c, callee_00_8100));\n"
                      "    rh_quiet_begin(c, &f.q);", main)
        self.assertIn("if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x8805);  // NOP", main)
        # The run copies start their instructions on the copy of the record.
        outside = self.without_runs(main)
        for form in ("rh_insn_start(", "rh_insn(", "\n  RH_BOUNDARY("):
            self.assertNotIn(form, outside)
        self.assertNotIn("rh_insn(", main)

    def test_fast_form_fixes_the_widths_of_register_instructions(self):
        # $00:9000 (M0X1, and M1X1 decoded as the same code): TAX; INX; ASL A;
        # TXA; DEY; RTS.
        self.image[0x1000:0x1006] = bytes([0xAA, 0xE8, 0x0A, 0x8A, 0x88, 0x60])
        meta = "unit 00 9000 97FF\nentry 9000 M0X1 M1X1\nsame_code 9000 M1X1 M0X1\n"
        fast = self.run_gen(meta, exact=False, out="fast")["bank_00_9000.cpp"]
        own = self.function(fast, "bank_00_9000_M0X1")
        for line in ("gm_load_x(c, &c->x, c->a, 1);", "gm_load_x(c, &c->x, (uint16_t)(c->x + 1), 1);",
                     "c->a = gm_asl(c, c->a, 2);", "gm_load_a(c, c->x, 2);",
                     "gm_load_x(c, &c->y, (uint16_t)(c->y - 1), 1);"):
            self.assertIn(line, own)
        self.assertNotIn("c->flag_", own)
        # Decoded at other widths: the flags decide at run time.
        shared = self.function(fast, "bank_00_9000_M1X1")
        self.assertIn("gm_transfer_x(c, &c->x, c->a);", shared)
        self.assertIn("if (c->flag_m) gm_acc(c, gm_asl(c, c->a, 1));", shared)
        exact = self.function(self.run_gen(meta, out="exact", exact=True)["bank_00_9000.cpp"], "bank_00_9000_M0X1")
        self.assertIn("gm_transfer_x(c, &c->x, c->a);", exact)

    def test_fast_runs(self):
        # $00:9000 (M0X1): LDA $10; STA $7E2000,X; CLC; ADC #$0001; BNE
        # $9000 (a loop); TAX; PLP; LDA ($20),Y; RTS.
        self.image[0x1000:0x1012] = bytes([0xA5, 0x10, 0x9F, 0x00, 0x20, 0x7E, 0x18, 0x69, 0x01, 0x00,
                                           0xD0, 0xF4, 0xAA, 0x28, 0xB1, 0x20, 0x60, 0x00])
        meta = "unit 00 9000 97FF\nentry 9000 M0X1\nafter_plp 900D M0X1\n"
        fast = self.function(self.run_gen(meta, out="fast")["bank_00_9000.cpp"], "bank_00_9000_M0X1")
        # One run up to the RTS (which runs on the live record); the taken
        # branch is a way out of it.
        self.assertEqual(fast.count("if (RH_LIKELY(rh_run_begin(c, &f.q, "), 1)
        run = fast[fast.index("if (RH_LIKELY(rh_run_begin("):]
        run = run[:run.index("\n  }\n")]
        # Its largest cost: 12 clocks for each of its 29 cycles, 6 for each
        # possible penalty (direct page twice, index crossing, taken branch)
        # and 40 for each refresh on the way.
        most = 12 * 29 + 6 * 4
        self.assertIn("rh_run_begin(c, &f.q, %d)))" % (most + 40 * (most // 1000 + 2)), run)
        # The static charge is made once, at the start: 29 cycles and 152
        # clocks (8 a code byte, 6 an internal cycle); each point then knows
        # what is still ahead, and the data and penalties are added where
        # they arise.
        for line in ("      CpuState* const c = &run_;",
                     "    k_ = rh_run_open(&run_, &f.q, 29, 152);\nR_9000_M0X1:\n",
                     "        rh_run_start(c, &k_, 29, 152);",
                     "        rh_run_charge(c, &k_, 0x10, 25, 136);",
                     "        rh_run_dp_penalty(c);",
                     "        uint16_t v = rh_run_read16_d(cpu_, c, &k_, ea);",
                     "        rh_run_write16(cpu_, c, &k_, ea, (uint16_t)(c->a));",
                     "      RH_RUN_BOUNDARY(c, k_, 104);  // CLC IMP ",
                     # The loop's branch back to the run's start goes on on
                     # the copy, opening the run again, while the live path
                     # would skip the boundary there and start the run.
                     "        if (!c->flag_z) { rh_run_penalty(c); { if (rh_run_chain(c, &f.q, &k_, %d, 29, 152)) "
                     "goto R_9000_M0X1; RH_RUN_END(cpu_, c, &f, k_); goto L_9000_M0X1; } }" % (
                         most + 40 * (most // 1000 + 2)),
                     "        if (rh_dp_unsafe(ea, 2)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9000);",
                     "        gm_load_x(c, &c->x, c->a, 1);",
                     "        c->p = rh_run_pull8(cpu_, c, &k_); rh_unpack_p(c, c->p);",
                     "        if (rh_widths_differ(c, 0, 1)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x900E);",
                     "        rh_run_charge(c, &k_, 0x20, 0, 0);",
                     "        rh_run_index_penalty(c, pointer, ea, 1);",
                     "      RH_RUN_END(cpu_, c, &f, k_);\n      goto L_9010_M0X1;"):
            self.assertIn(line, run)
        # The copy is the function's, so a way out can enter another run.
        self.assertIn("  RhFrame f;\n", fast)
        self.assertIn("\n  CpuState run_;\n  RhRun k_;\n", fast[:fast.index("rh_run_begin(")])
        # Nothing on the copy calls out, boundaries included.
        for form in ("RH_BOUNDARY(", "RH_TIER_DOWN(c,", "rh_insn(", "rh_charge(", "rh_read", "rh_write",
                     "rh_quiet_", "RH_RTS"):
            self.assertNotIn(form, run)
        # The reference form has none.
        exact = self.run_gen(meta, out="exact", exact=True)["bank_00_9000.cpp"]
        self.assertNotIn("rh_run_", exact)

    def test_a_fast_run_never_hands_its_copy_to_a_call(self):
        emitter = recomp.Emitter.__new__(recomp.Emitter)
        emitter.fn = type("F", (), {"name": "bank_00_9000_M0X0"})()
        emitter.fixed_widths = True
        ins = type("I", (), {"pc24": 0x9000})()
        with self.assertRaises(recomp.GenError) as e:
            emitter.run_lines(ins, ["    bus_write8_timed(c, 0, 0x10, 0);"], (2, 16), (0, 0))
        self.assertIn("bus_write8_timed would take the run's copy", str(e.exception))


if __name__ == "__main__":
    OPCODES = sys.argv.pop(1)
    unittest.main()
