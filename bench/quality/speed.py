"""Processor time of each shifter on the same music, and Corvane's time against each peer's.

The machine is shared, so each shifter runs `repeats` times, interleaved (one round runs every
shifter once, in an order that rotates from round to round), and the median is kept. With
`instructions`, each shifter also runs once under callgrind, which counts instructions and is not
disturbed by other load; Corvane's count is also taken for rendering alone.
"""

import os
import re
import statistics
import subprocess
import tempfile
from dataclasses import dataclass

import signals
import wavio
from shifters import Corvane, ShifterError

SHIFT = 7
SECONDS = 20.0
INSTRUCTION_SECONDS = 5.0   # callgrind runs some 50 times slower: a shorter piece of the same music


@dataclass
class Speed:
    rate: int
    shift: float                # semitones
    seconds: float              # of audio
    process: dict               # shifter key -> median processor seconds, whole process
    render: float               # Corvane, rendering alone
    samples: dict               # shifter key -> every run (for the spread)
    instructions: dict = None   # shifter key -> instructions, whole process (callgrind)
    render_instructions: float = None


def measure(shifters, rate, work, repeats, instructions=False):
    music = signals.music(rate, SECONDS)
    source = os.path.join(work, str(rate), "music.wav")
    os.makedirs(os.path.dirname(source), exist_ok=True)
    wavio.write(source, music.samples, rate)
    runs = {s.key: [] for s in shifters}
    render = []
    for round_index in range(repeats):
        order = shifters[round_index % len(shifters):] + shifters[:round_index % len(shifters)]
        for shifter in order:
            output = os.path.join(work, str(rate), f"music-{shifter.key}.wav")
            result = shifter.render(source, output, SHIFT)
            runs[shifter.key].append(result.cpu_seconds)
            if result.render_cpu_seconds is not None:
                render.append(result.render_cpu_seconds)
    speed = Speed(rate, SHIFT, SECONDS, {k: statistics.median(v) for k, v in runs.items()},
                  statistics.median(render) if render else float("nan"), runs)
    if instructions:
        short = os.path.join(work, str(rate), "music-short.wav")
        wavio.write(short, music.samples[:int(INSTRUCTION_SECONDS * rate)], rate)
        speed.instructions = {}
        for shifter in shifters:
            speed.instructions[shifter.key] = _callgrind(shifter.command(short, short + ".out.wav", SHIFT))
            if isinstance(shifter, Corvane):
                speed.render_instructions = _callgrind(shifter.command(short, short + ".out.wav", SHIFT),
                                                       "host::AudioUnitInstance::render*")
    return speed


def _callgrind(command, only=None):
    """Instructions per second of audio that callgrind counts for `command` (or in `only`)."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        options = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"]
        if only:
            options.append(f"--toggle-collect={only}")
        result = subprocess.run(options + command, capture_output=True, text=True)
        if result.returncode != 0:
            raise ShifterError(f"callgrind failed on {command[0]}: {result.stderr.strip().splitlines()[-1:]}")
        with open(out) as f:
            totals = re.search(r"^(?:summary|totals):\s*(\d+)", f.read(), re.MULTILINE)
    if not totals:
        raise ShifterError(f"callgrind wrote no totals for {command[0]}")
    return int(totals.group(1)) / INSTRUCTION_SECONDS
