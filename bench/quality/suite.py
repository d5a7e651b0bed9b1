"""Renders a plan of inputs x shifts through every shifter and measures the outputs.

A `Plan` says which inputs, shifts and round trips to run at which rates; `run` writes the inputs,
renders them through the shifters (in parallel, `jobs` programs at a time), then measures every
output in worker processes and returns one `Cell` per (row, shifter). The full benchmark and the
short threshold checks are two plans.
"""

import os
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor
from dataclasses import dataclass, field

import numpy as np

import measures
import signals
import wavio
import yin
from shifters import ShifterError

# Peaks are searched this far around each target: a whole tone for single sines, less than half
# the interval for the chord, so that each tone finds its own peak.
SINE_SEARCH_CENTS, CHORD_SEARCH_CENTS = 600.0, 300.0


@dataclass
class Plan:
    rates: tuple
    shifts: tuple = ()
    sines: tuple = ()
    chord: tuple = ()
    voices: tuple = ()          # "vowel", "speech"
    clicks: bool = False
    round_trips: tuple = ()     # inputs shifted up by each interval and back down
    intervals: tuple = ()
    tone_seconds: float = 3.0   # sines and chord last this long;
    steady_start: float = 1.25  # the measured second of steady output starts here
    vowel_notes: int = len(signals.VOWEL_NOTES)  # the first notes of the sung phrase
    speech_seconds: float = None                 # the spoken phrase up to its first pause after this


@dataclass
class Cell:
    text: str
    score: float                                 # lower is better; NaN when there is nothing to rank
    values: dict = field(default_factory=dict)   # the raw figures, for checks and summaries


@dataclass(frozen=True)
class Row:
    rate: int
    input: str
    measure: str
    shift: str
    order: tuple  # sorts the rows


@dataclass
class Outcome:
    cells: dict           # Row -> {shifter key: Cell}
    offsets_ms: dict      # (rate, shifter key) -> [output offsets measured on voices, block by block]
    latency_ms: dict      # rate -> Corvane's reported latency
    failures: list        # what the shifters said when they failed


def _inputs(plan, rate, cache):
    made = [signals.sine(f, rate, plan.tone_seconds) for f in plan.sines]
    if plan.chord:
        made.append(signals.chord(plan.chord, rate, plan.tone_seconds))
    voices = set(plan.voices) | set(plan.round_trips)
    if "vowel" in voices:
        made.append(signals.sung_vowel(rate, plan.vowel_notes))
    if "speech" in voices:
        made.append(signals.speech(rate, cache, plan.speech_seconds))
    if plan.clicks:
        made.append(signals.click_train(rate))
    return made


def _shifts_of(plan, signal):
    if signal.kind == "voice" and signal.key not in plan.voices:
        return []
    return list(plan.shifts)


def run(plan, shifters, work, jobs):
    inputs = {}
    for rate in plan.rates:
        folder = os.path.join(work, str(rate))
        os.makedirs(folder, exist_ok=True)
        for signal in _inputs(plan, rate, work):
            path = os.path.join(folder, f"{signal.key}.wav")
            wavio.write(path, signal.samples, rate)
            inputs[(rate, signal.key)] = (signal, path)

    def target(rate, shifter, key, semitones, suffix=""):
        folder = os.path.join(work, str(rate), shifter.key)
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, f"{key}_{semitones:+g}{suffix}.wav")

    first, second = {}, {}
    for (rate, key), (signal, path) in inputs.items():
        up = [i for i in plan.intervals if key in plan.round_trips]
        for shifter in shifters:
            for s in sorted(set(_shifts_of(plan, signal)) | set(up)):
                first[(rate, shifter.key, key, s)] = (shifter, path, target(rate, shifter, key, s), s)
            for i in up:
                second[(rate, shifter.key, key, i)] = (shifter, target(rate, shifter, key, i),
                                                       target(rate, shifter, key, i, "_back"), -i)
    done = _render_all(first, jobs)
    done_back = _render_all({k: v for k, v in second.items() if done.get(k, (None,))[0] is not None}, jobs)

    latency = {}
    for (rate, skey, _, _), (path, result) in done.items():
        if path is not None and result.latency_ms is not None:
            latency[rate] = result.latency_ms

    tasks = []
    for (rate, key), (signal, _) in inputs.items():
        if signal.kind == "clicks":
            signal.name += " (input {:.2f} / {:.2f})".format(*_clicks_of(signal.samples, signal))
        tracks = None
        if signal.kind == "voice":
            tracks = [yin.track(signal.samples[:, c], rate) for c in range(2)]
        for shifter in shifters:
            for s in _shifts_of(plan, signal):
                output, _ = done[(rate, shifter.key, key, s)]
                tasks.append(Task(_row(signal, rate, s), shifter.key, signal, output, s, tracks, plan.steady_start))
            if key in plan.round_trips:
                for i in plan.intervals:
                    back, _ = done_back.get((rate, shifter.key, key, i), (None, None))
                    tasks.append(Task(_round_trip_row(signal, rate, i), shifter.key, signal, back, i, tracks,
                                      round_trip=True, compensated=shifter.compensated))
    cells, offsets = {}, {}
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for row, skey, cell, offset in pool.map(_measure, tasks, chunksize=1):
            cells.setdefault(row, {})[skey] = cell
            if offset is not None:
                offsets.setdefault((row.rate, skey), []).extend(offset)
    failures = sorted({result for _, result in list(done.values()) + list(done_back.values())
                       if isinstance(result, str)})
    return Outcome(cells, offsets, latency, failures)


def _render_all(jobs_by_key, jobs):
    """key -> (output path or None, Run or the error's text)."""
    def one(item):
        key, (shifter, source, output, semitones) = item
        try:
            return key, (output, shifter.render(source, output, semitones))
        except ShifterError as error:
            return key, (None, str(error))
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return dict(pool.map(one, jobs_by_key.items()))


_KIND_ORDER = {"tones": 0, "voice": 1, "clicks": 3}
_MEASURES = {"tones": "peak error, cents", "voice": "f0 error median / p95, cents (voiced frames kept)",
             "clicks": "spread before / after peak, ms"}


def _row(signal, rate, semitones):
    tone = signal.tones[0] if signal.tones else 0
    order = (rate, _KIND_ORDER[signal.kind], len(signal.tones) > 1, tone, signal.key)
    return Row(rate, signal.name, _MEASURES[signal.kind], "" if semitones is None else f"{semitones:+g}",
               order + (0 if semitones is None else semitones,))


def _round_trip_row(signal, rate, interval):
    return Row(rate, f"{signal.name}, round trip", "LSD dB / SNR dB (lag ms)", f"+{interval:g} -{interval:g}",
               (rate, 2, False, 0, signal.key, interval))


@dataclass
class Task:
    """One output to measure, in a worker process."""
    row: Row
    shifter: str
    signal: signals.Signal
    output: str            # None when the shifter failed
    semitones: float
    tracks: list = None    # voices: the input's f0 track per channel
    steady_start: float = 0.0
    round_trip: bool = False
    compensated: bool = False  # round trips: the output lines up with the input


def _measure(task):
    """(row, shifter key, Cell, output offsets in ms or None)."""
    if task.output is None:
        return task.row, task.shifter, Cell("failed", float("nan")), None
    y, rate = wavio.read(task.output)
    if rate != task.signal.rate or y.shape[1] != 2:
        return task.row, task.shifter, Cell(f"{y.shape[1]} ch at {rate} Hz", float("nan")), None
    x, ratio = task.signal.samples, 2 ** (task.semitones / 12)
    offsets = None
    if task.round_trip:
        cell = _round_trip(task, x, y)
    elif task.signal.kind == "tones":
        cell = _tones(task, y, ratio)
    elif task.signal.kind == "voice":
        cell, offsets = _voice(task, y, ratio)
    else:
        before, after = _clicks_of(y, task.signal)
        cell = Cell(f"{before:.2f} / {after:.2f}", before + after, {"before": before, "after": after})
    return task.row, task.shifter, cell, offsets


def _round_trip(task, x, y):
    # Both channels at the left one's lag: the right is the same voice, later by as much in and out.
    rate = task.signal.rate
    lag = measures.round_trip_lag(task.tracks[0], x[:, 0], y[:, 0], rate, task.compensated)
    if lag is None:
        return Cell("no voiced frames", float("nan"))
    lsd, snr = np.mean([measures.round_trip(x[:, c], y[:, c], rate, lag) for c in range(2)], axis=0)
    ms = 1000 * lag / rate
    return Cell(f"{lsd:.2f} / {snr:+.1f} ({ms:+.2f})", lsd, {"lsd": lsd, "snr": snr, "lag_ms": ms})


def _tones(task, y, ratio):
    tones = task.signal.tones
    search = SINE_SEARCH_CENTS if len(tones) == 1 else CHORD_SEARCH_CENTS
    errors = [e for c in range(2)
              for e in measures.peak_cents(y[:, c], task.signal.rate, task.steady_start,
                                           [f * ratio for f in tones], search)]
    worst = max(errors, key=abs)
    return Cell(f"{worst:+.2f}", abs(worst), {"cents": worst})


def _voice(task, y, ratio):
    found = [measures.f0_errors(task.tracks[c], y[:, c], task.signal.rate, ratio) for c in range(2)]
    errors = np.concatenate([f.absolute_cents for f in found])
    if len(errors) == 0:
        return Cell("no voiced frames", float("inf"), {"median": float("inf")}), None
    median, p95 = float(np.median(errors)), float(np.percentile(errors, 95))
    # The share of the input's voiced frames still voiced in the output: a shifter that blurs the
    # voice's period loses frames rather than adding error.
    kept = 100 * len(errors) / sum(np.count_nonzero(np.isfinite(t.f0)) for t in task.tracks)
    cell = Cell(f"{median:.2f} / {p95:.2f} ({kept:.0f} %)", median, {"median": median, "p95": p95, "kept": kept})
    return cell, [lag for f in found for lag in f.offsets_ms]


def _clicks_of(y, signal):
    spreads = [measures.click_spread(y[:, c], signal.rate,
                                     [t + signal.delays[c] / signal.rate for t in signal.click_times])
               for c in range(2)]
    return tuple(np.mean(spreads, axis=0))
