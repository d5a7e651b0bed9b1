"""The one table (markdown), and the lines under it that say where each target stands."""

import math
import statistics

CORVANE = "corvane"
R2, R3 = "rubberband-r2", "rubberband-r3"
TARGET_RATE = 44100  # the speed targets are set for stereo 44.1 kHz


def _rate(rate):
    return f"{rate / 1000:g} kHz"


def table(outcome, speeds, shifters):
    head = ["rate", "input", "measure", "shift"] + [s.label for s in shifters]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for row in sorted(outcome.cells, key=lambda r: r.order):
        cells = outcome.cells[row]
        scores = [cells[s.key].score for s in shifters if s.key in cells and not math.isnan(cells[s.key].score)]
        best = min(scores) if scores else None
        texts = []
        for s in shifters:
            cell = cells.get(s.key)
            if cell is None:
                texts.append("")
            elif best is not None and cell.score == best:
                texts.append(f"**{cell.text}**")
            else:
                texts.append(cell.text)
        lines.append(_line([_rate(row.rate), row.input, row.measure, row.shift] + texts))
    for speed in speeds:
        lines += _speed_lines(speed, outcome, shifters)
    return "\n".join(lines)


def _line(fields):
    return "| " + " | ".join(fields) + " |"


def _speed_lines(speed, outcome, shifters):
    what = f"music {speed.seconds:g} s, {speed.shift:+g} st"
    corvane_render = speed.render / speed.seconds
    lines = []

    def row(measure, texts, shift=""):
        lines.append(_line([_rate(speed.rate), what, measure, shift] + texts))

    per_second = {k: v / speed.seconds for k, v in speed.process.items()}
    row("CPU s per s of audio, whole process (median)", [f"{per_second[s.key]:.4f}" for s in shifters])
    row("CPU s per s of audio, rendering alone (median)",
        [f"{corvane_render:.4f}" if s.key == CORVANE else "" for s in shifters])
    row("Corvane rendering / this (whole process)",
        ["" if s.key == CORVANE else f"{corvane_render / per_second[s.key]:.2f}" for s in shifters])
    row("Corvane whole process / this",
        ["" if s.key == CORVANE else f"{per_second[CORVANE] / per_second[s.key]:.2f}" for s in shifters])
    if speed.instructions:
        ins = speed.instructions
        row("instructions per s of audio, whole process (callgrind)", [f"{ins[s.key] / 1e6:.0f} M" for s in shifters])
        row("Corvane rendering instructions / this",
            [f"{speed.render_instructions / 1e6:.0f} M" if s.key == CORVANE
             else f"{speed.render_instructions / ins[s.key]:.2f}" for s in shifters])
    latency = outcome.latency_ms.get(speed.rate)
    texts = []
    for s in shifters:
        offsets = outcome.offsets_ms.get((speed.rate, s.key), [])
        offset = (f"; output {statistics.median(offsets):+.2f} ({min(offsets):+.1f} to {max(offsets):+.1f})"
                  if offsets else "")
        if s.key == CORVANE:
            texts.append(f"{latency:.2f} reported, compensated{offset}" if latency is not None else "?")
        else:
            texts.append(f"offline (whole file){offset}")
    lines.append(_line([_rate(speed.rate), "latency", "ms; output offset, median (range) over blocks of the voices' f0", ""] + texts))
    return lines


def _cells(outcome, key, predicate):
    return [cells[key] for row, cells in outcome.cells.items() if predicate(row) and key in cells]


def _mean(cells, name):
    values = [c.values[name] for c in cells if name in c.values]
    return statistics.fmean(values) if values else float("nan")


def targets(outcome, speeds, shifters):
    """Where each target stands, one line each."""
    lines = []
    peers = [s for s in shifters if s.key != CORVANE]
    label = {s.key: s.label for s in shifters}
    for speed in speeds:
        per_second = {k: v / speed.seconds for k, v in speed.process.items()}
        render = speed.render / speed.seconds
        r3, r2 = render / per_second[R3], render / per_second[R2]
        if speed.rate == TARGET_RATE:
            lines.append(f"- Speed at {_rate(speed.rate)} (target: at most 0.5 x R3 and 1 x R2): Corvane rendering "
                         f"is {r3:.2f} x R3 ({_verdict(r3 <= 0.5)}) and {r2:.2f} x R2 ({_verdict(r2 <= 1.0)}), "
                         "CPU medians.")
        else:
            lines.append(f"- Speed at {_rate(speed.rate)} (no target): Corvane rendering is {r3:.2f} x R3 and "
                         f"{r2:.2f} x R2, CPU medians.")
        if speed.instructions and speed.rate == TARGET_RATE:
            ri3 = speed.render_instructions / speed.instructions[R3]
            ri2 = speed.render_instructions / speed.instructions[R2]
            lines.append(f"  By instructions (callgrind): {ri3:.2f} x R3 ({_verdict(ri3 <= 0.5)}), "
                         f"{ri2:.2f} x R2 ({_verdict(ri2 <= 1.0)}).")

    def tones(row):
        return row.measure.startswith("peak error")

    worst = {s.key: max((abs(c.values["cents"]) for c in _cells(outcome, s.key, tones)), default=float("nan"))
             for s in shifters}
    best_peer = min(peers, key=lambda s: worst[s.key])
    lines.append(f"- Pitch of sines and chord, worst |error|: Corvane {worst[CORVANE]:.2f} cents, best peer "
                 f"{label[best_peer.key]} {worst[best_peer.key]:.2f} ({_verdict(worst[CORVANE] <= worst[best_peer.key])}).")
    for voice in sorted({r.input for r in outcome.cells if r.measure.startswith("f0")}):
        def of(row, voice=voice):
            return row.input == voice and row.measure.startswith("f0")
        medians = {s.key: _mean(_cells(outcome, s.key, of), "median") for s in shifters}
        best_peer = min(peers, key=lambda s: medians[s.key])
        lines.append(f"- f0 of {voice}, mean of the median errors over shifts and rates: Corvane "
                     f"{medians[CORVANE]:.2f} cents, best peer {label[best_peer.key]} {medians[best_peer.key]:.2f} "
                     f"({_verdict(medians[CORVANE] <= medians[best_peer.key])}).")
    for trip in sorted({r.input for r in outcome.cells if r.measure.startswith("LSD")}):
        def of(row, trip=trip):
            return row.input == trip
        lsd = {s.key: _mean(_cells(outcome, s.key, of), "lsd") for s in shifters}
        lines.append(f"- {trip}, mean LSD: Corvane {lsd[CORVANE]:.2f} dB, R3 {lsd[R3]:.2f} "
                     f"({_verdict(lsd[CORVANE] <= lsd[R3])}), R2 {lsd[R2]:.2f}.")
    return "\n".join(lines)


def _verdict(met):
    return "met" if met else "missed"
