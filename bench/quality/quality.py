#!/usr/bin/python3
"""Corvane's sound and speed, side by side with the pitch shifters a user could pick instead.

Renders the same stereo inputs at 44.1 and 48 kHz through Corvane (corvane-host, Wet 100 %,
Formant 0) and through Rubber Band R2 and R3, SoundStretch and SoX's pitch effect, shift by
shift, measures every output and prints one table, which it also writes (by default to
build/release/quality.md) so that releases can be compared:

    bench/quality/quality.py [--build DIR] [--host PATH] [--out FILE] [--work DIR] [--jobs N]
                             [--repeats N] [--instructions]

`--check sines|vowel|vowel_low|roundtrip_speech|roundtrip_vowel` runs one of the short threshold
checks of the test suite instead (see checks.py); `--expected-failure REASON` marks it as a known
failure.
"""

import argparse
import datetime
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import checks  # noqa: E402
import measures  # noqa: E402
import report  # noqa: E402
import speed  # noqa: E402
import suite  # noqa: E402
from shifters import ShifterError, all_shifters  # noqa: E402

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

FULL = suite.Plan(
    rates=(44100, 48000),
    shifts=(-12, -7, -5, -1, 1, 5, 7, 12),
    sines=(110.0, 440.0, 1000.0, 3000.0),
    chord=(220.0, 329.63),                 # A3 and E4
    voices=("vowel", "speech"),
    clicks=True,
    round_trips=("vowel", "speech"),
    intervals=(1, 5, 7, 12),
)


def parse():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(REPOSITORY, "build", "release"),
                   help="build tree holding bin/corvane-host (default: build/release)")
    p.add_argument("--host", help="corvane-host to render with (default: BUILD/bin/corvane-host)")
    p.add_argument("--out", help="where the table goes (default: BUILD/quality.md)")
    p.add_argument("--work", help="folder for inputs and rendered files (default: BUILD/quality)")
    p.add_argument("--jobs", type=int, default=4, help="programs rendering at once (default 4)")
    p.add_argument("--repeats", type=int, default=5, help="timed runs per shifter, median kept (default 5)")
    p.add_argument("--instructions", action="store_true", help="also count instructions with callgrind")
    p.add_argument("--check", choices=sorted(checks.CHECKS), help="run one threshold check of the test suite")
    p.add_argument("--expected-failure", metavar="REASON", help="the check is known to fail, because REASON")
    args = p.parse_args()
    args.host = args.host or os.path.join(args.build, "bin", "corvane-host")
    args.out = args.out or os.path.join(args.build, "quality.md")
    args.work = args.work or os.path.join(args.build, "quality")
    if args.jobs < 1 or args.repeats < 1:
        p.error("--jobs and --repeats take a positive number")
    if args.expected_failure and not args.check:
        p.error("--expected-failure goes with --check")
    return args


def versions(shifters):
    try:
        described = subprocess.run(["git", "-C", REPOSITORY, "describe", "--always", "--dirty"],
                                   capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        described = "unknown"
    return [f"Corvane {described}"] + [v for v in dict.fromkeys(s.version() for s in shifters) if v]


def main():
    args = parse()
    shifters = all_shifters(args.host)
    missing = [s.program for s in shifters if not s.available()]
    if missing:
        sys.exit(f"quality: cannot run {', '.join(missing)} (build corvane-host; tools/setup installs the peers)")
    os.makedirs(args.work, exist_ok=True)
    if args.check:
        return checks.run(args.check, shifters, args.work, args.jobs, args.expected_failure)

    started = datetime.datetime.now()
    load = os.getloadavg()[0]
    outcome = suite.run(FULL, shifters, args.work, args.jobs)
    speeds = [speed.measure(shifters, rate, args.work, args.repeats, args.instructions) for rate in FULL.rates]
    load = max(load, os.getloadavg()[0])
    text = "\n".join([
        "# Corvane beside peer pitch shifters",
        "",
        f"{started:%Y-%m-%d %H:%M}, {', '.join(versions(shifters))}; stereo inputs; "
        f"load average up to {load:.1f} on {os.cpu_count()} cores.",
        "",
        report.table(outcome, speeds, shifters),
        "",
        "Best of each row in bold (smallest error, distance or spread). Peak error: strongest peak within "
        "600 cents of the target (300 for each chord tone) over one second of steady output, worse channel. "
        "f0: YIN (1 ms hop) on both channels, output against input f0 times the ratio over frames voiced in "
        "both, after the best alignment within +-50 ms. Round trip: shifted up then down by the same shifter, "
        "measured at the lag in brackets rather than at the highest cross-correlation, which after a round "
        "trip can fall a pitch period or more away: 0 for Corvane, whose host takes off the latency it "
        "reports, and for Rubber Band, which offline takes off its own delay. SoundStretch and SoX take "
        "nothing off, and their output moves by more the larger the shift and drifts along the file, so "
        "theirs is measured: where the round trip's f0 contour lines up with the input's, then the best "
        f"cross-correlation within +-{measures.REFINE_MS:g} ms of that. LSD over 2048-point frames, 50 Hz "
        "to 16 kHz. "
        "Clicks: ms from the 5 % energy point to the envelope peak and from it to the 95 % point, mean "
        "over clicks and channels. CPU: user + system time of each program, median of "
        f"{args.repeats} interleaved runs; Corvane also reports its rendering alone. The peers run offline "
        "(whole file, look-ahead unlimited): they have no latency to compare.",
        "",
        "Targets:",
        report.targets(outcome, speeds, shifters),
    ] + (["", "Failures:"] + [f"- {f}" for f in outcome.failures] if outcome.failures else []))
    print(text)
    with open(args.out, "w") as f:
        f.write(text + "\n")
    print(f"\nwritten to {args.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except ShifterError as error:
        sys.exit(f"quality: {error}")
