"""The quality thresholds the test suite holds Corvane to: short plans, one verdict each.

- sines: every steady sine's pitch within 2 cents of the target.
- vowel, vowel_low: the sung vowel's median f0 error within the best peer's plus 2 cents, shift
  by shift (vowel_low: an octave down, kept apart so that each can carry its own mark).
- roundtrip_speech, roundtrip_vowel: round-trip log-spectral distance, the mean over the
  intervals, no worse than Rubber Band R2's (one check per input, so that each can carry its own
  mark).

A check can be marked as an expected failure (a known fault being mended elsewhere): it then
passes while its threshold fails, and fails once it holds, so that the mark goes with the mend.
A shifter that fails to run fails the check either way.
"""

import statistics
import sys
from dataclasses import dataclass

import suite
from report import CORVANE, R2

SINE_CENTS = 2.0
VOWEL_SLACK_CENTS = 2.0


@dataclass
class Check:
    plan: suite.Plan
    shifters: set   # keys; None for all
    judge: object   # outcome -> [(where, what, ok)]


def _sines(outcome):
    for row, cells in _rows(outcome):
        cents = cells[CORVANE].values.get("cents", float("nan"))
        yield _where(row), f"{cents:+.2f} cents (limit +-{SINE_CENTS:g})", abs(cents) < SINE_CENTS


def _vowel(outcome):
    for row, cells in _rows(outcome):
        ours = cells[CORVANE].values.get("median", float("nan"))
        peers = {k: c.values["median"] for k, c in cells.items() if k != CORVANE and "median" in c.values}
        if not peers:
            yield _where(row), f"Corvane {ours:.2f} cents, no peer measured", False
            continue
        best = min(peers, key=peers.get)
        limit = peers[best] + VOWEL_SLACK_CENTS
        yield (_where(row), f"median {ours:.2f} cents, best peer {best} {peers[best]:.2f} (limit {limit:.2f})",
               ours <= limit)


def _round_trip(outcome):
    by_input = {}
    for row, cells in _rows(outcome):
        for key in (CORVANE, R2):
            by_input.setdefault((row.rate, row.input), {}).setdefault(key, []).append(
                cells[key].values.get("lsd", float("nan")) if key in cells else float("nan"))
    for (rate, name), lsd in by_input.items():
        ours, theirs = statistics.fmean(lsd[CORVANE]), statistics.fmean(lsd[R2])
        yield (f"{rate / 1000:g} kHz {name}", f"mean LSD {ours:.2f} dB, Rubber Band R2 {theirs:.2f} dB "
               f"(Corvane per interval: {', '.join(f'{v:.2f}' for v in lsd[CORVANE])})", ours <= theirs)


# Shorter than the table's inputs, since the dev tree renders slowly: tones of 1.3 s (the pitch
# settles within 0.3 s), three notes of the sung phrase, the spoken phrase up to its first pause.
_TONES = dict(tone_seconds=1.3, steady_start=0.3)
_VOICES = dict(vowel_notes=3, speech_seconds=2.5)
CHECKS = {
    "sines": Check(suite.Plan(rates=(44100, 48000), shifts=(-12, -5, 7, 12), sines=(110.0, 440.0, 3000.0),
                              **_TONES), {CORVANE}, _sines),
    "vowel": Check(suite.Plan(rates=(44100,), shifts=(-5, 7, 12), voices=("vowel",), **_VOICES), None, _vowel),
    "vowel_low": Check(suite.Plan(rates=(44100,), shifts=(-12,), voices=("vowel",), **_VOICES), None, _vowel),
    **{f"roundtrip_{voice}": Check(suite.Plan(rates=(44100,), round_trips=(voice,), intervals=(5, 12), **_VOICES),
                                   {CORVANE, R2}, _round_trip)
       for voice in ("speech", "vowel")},
}


def _rows(outcome):
    return [(row, outcome.cells[row]) for row in sorted(outcome.cells, key=lambda r: r.order)]


def _where(row):
    return f"{row.rate / 1000:g} kHz {row.input} {row.shift}"


def run(name, shifters, work, jobs, expected_failure=None):
    check = CHECKS[name]
    chosen = [s for s in shifters if check.shifters is None or s.key in check.shifters]
    outcome = suite.run(check.plan, chosen, work, jobs)
    if outcome.failures:
        # A shifter that does not run is never the expected failure.
        print(f"'{name}': a shifter failed:\n" + "\n".join(outcome.failures), file=sys.stderr)
        return 1
    failures = []
    for where, what, ok in check.judge(outcome):
        print(f"{'ok  ' if ok else 'FAIL'} {where}: {what}")
        if not ok:
            failures.append(f"{where}: {what}")
    if expected_failure:
        if failures:
            print(f"expected failure of '{name}': {expected_failure}")
            return 0
        print(f"'{name}' passes although it is marked as an expected failure ({expected_failure}): "
              "remove the mark", file=sys.stderr)
        return 1
    if failures:
        print(f"'{name}' failed:\n" + "\n".join(failures), file=sys.stderr)
        return 1
    print(f"'{name}' passed")
    return 0
