"""The pitch shifters under test, each run as its own program on a WAV file.

Corvane renders through `corvane-host` (the plug-in library driven through its entry points, as a
DAW would, delay-compensated, no tail) with Wet 100 % and Formant 0 on the default preset. The
peers are Debian's command-line programs, run offline on the whole file: Rubber Band with its R2
("faster") and R3 ("finer") engines, SoundStretch (SoundTouch) and SoX's `pitch` effect.
Corvane's output and Rubber Band's line up with their input; SoundStretch's and SoX's move by an
amount that grows with the shift and drifts along the file (`compensated`).

Every run is timed in processor seconds (user + system) of the whole process, read from the
child's resource usage; corvane-host also reports the processor time of rendering alone.
"""

import os
import re
import shutil
import subprocess
import threading
from dataclasses import dataclass

import wavio


class ShifterError(Exception):
    pass


@dataclass
class Run:
    cpu_seconds: float                  # whole process
    render_cpu_seconds: float = None    # rendering alone (Corvane)
    latency_ms: float = None            # reported latency (Corvane)


class Shifter:
    key = label = program = ""
    compensated = False  # True when the output lines up with the input, whatever the shift

    def available(self):
        return shutil.which(self.program) is not None

    def command(self, source, target, semitones):
        raise NotImplementedError

    def render(self, source, target, semitones):
        cpu, out = _timed_child(self.command(self.readable(source), target, semitones))
        return self.parse(cpu, out)

    def readable(self, source):
        """The input as this program should get it (the same file, unless it needs another format)."""
        return source

    def parse(self, cpu, out):
        return Run(cpu)

    def version(self):
        return ""


def _timed_child(command):
    """(processor seconds of the child, its output); a failure raises ShifterError."""
    try:
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    except OSError as error:
        raise ShifterError(f"cannot run {command[0]}: {error.strerror}") from None
    # Read the output first (the child may fill the pipe), then reap it with its resource usage.
    out = process.stdout.read()
    process.stdout.close()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        # A sanitizer's report or a program's usage can run long: its end says what happened.
        lines = out.strip().splitlines()[-20:] or ["no message"]
        raise ShifterError(f"{' '.join(command)}\nfailed with status {process.returncode}:\n" + "\n".join(lines))
    return usage.ru_utime + usage.ru_stime, out


class Corvane(Shifter):
    key, label = "corvane", "Corvane"
    compensated = True  # the host takes off the latency the plug-in reports

    def __init__(self, host):
        self.program = host

    def available(self):
        return os.access(self.program, os.X_OK)

    def command(self, source, target, semitones):
        return [self.program, "render", "--in", source, "--out", target, "--tail", "0",
                "--set", f"Pitch={semitones:g}", "--set", "Wet=100", "--set", "Formant=0"]

    def parse(self, cpu, out):
        latency = re.search(r"latency: -?\d+ samples \(([-\d.]+) ms\)", out)
        render = re.search(r"([\d.]+) s of CPU", out)
        if not latency or not render:
            raise ShifterError(f"corvane-host printed no latency or render time: {out.strip()!r}")
        return Run(cpu, float(render.group(1)), float(latency.group(1)))


class RubberBand(Shifter):
    program = "rubberband"
    compensated = True  # offline, it takes its own start delay off

    def __init__(self, engine):
        self.engine = engine
        self.key = f"rubberband-r{engine}"
        self.label = {2: "Rubber Band R2 (faster)", 3: "Rubber Band R3 (finer)"}[engine]

    def command(self, source, target, semitones):
        return [self.program, "-q", f"-{self.engine}", "-p", f"{semitones:g}", source, target]

    def version(self):
        return "Rubber Band " + _output([self.program, "--version"]).strip()


class SoundStretch(Shifter):
    key, label, program = "soundstretch", "SoundStretch", "soundstretch"
    # Not compensated: early, by more the larger the shift (some 23 ms one way at +12).
    _copying = threading.Lock()

    def command(self, source, target, semitones):
        return [self.program, source, target, f"-pitch={semitones:g}"]

    def readable(self, source):
        # Given float samples, SoundStretch writes float samples under a PCM format tag; given
        # 24-bit PCM (the same signal, rounded near -144 dBFS) it writes 24-bit PCM.
        if wavio.format_of(source) == (wavio.PCM, 24):
            return source
        copy = source[:-len(".wav")] + ".pcm24.wav"
        with self._copying:
            if not os.path.exists(copy) or os.path.getmtime(copy) < os.path.getmtime(source):
                samples, rate = wavio.read(source)
                wavio.write(copy, samples, rate, bits=24)
        return copy

    def version(self):
        banner = re.search(r"SoundStretch v([\d.]+)", _output([self.program]))
        return "SoundStretch " + (banner.group(1) if banner else "?")


class SoxPitch(Shifter):
    key, label, program = "sox", "SoX pitch", "sox"
    # Not compensated: up one way early, a round trip late, by more the larger the shift.

    def command(self, source, target, semitones):
        return [self.program, "-q", source, target, "pitch", f"{100 * semitones:g}"]

    def version(self):
        found = re.search(r"v([\d.]+)", _output([self.program, "--version"]))
        return "SoX " + (found.group(1) if found else "?")


def _output(command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout + result.stderr


def all_shifters(host):
    return [Corvane(host), RubberBand(2), RubberBand(3), SoundStretch(), SoxPitch()]
