"""The inputs every shifter renders: made here, except the spoken phrase (espeak-ng).

Each input is stereo: the right channel is the left one 3 dB quieter and 0.25 ms later, so that a
shifter meets a real stereo image while both channels keep the same pitch. Analyses read each
channel on its own and know the right channel's delay (`Signal.delays`).
"""

import os
import shutil
import subprocess
from math import gcd
from dataclasses import dataclass, field

import numpy as np

import wavio

RIGHT_GAIN = 10 ** (-3 / 20)
RIGHT_DELAY_SECONDS = 0.00025
FADE_SECONDS = 0.01

# The phrase the speech input says, and the espeak-ng settings that make it.
SPEECH_TEXT = ("Shift the voice a little higher, then bring it back down again; "
               "every word should keep its place.")
SPEECH_VOICE, SPEECH_WORDS_PER_MINUTE = "en", 150


@dataclass
class Signal:
    name: str           # as the table shows it
    key: str            # file-name safe
    kind: str           # "tones", "voice", "clicks" or "mix"
    rate: int
    samples: np.ndarray  # frames x 2
    tones: list = field(default_factory=list)        # "tones": the frequencies present (Hz)
    click_times: list = field(default_factory=list)  # "clicks": seconds, left channel

    @property
    def delays(self):
        return [0, int(round(RIGHT_DELAY_SECONDS * self.rate))]


def stereo(mono, rate):
    delay = int(round(RIGHT_DELAY_SECONDS * rate))
    right = np.concatenate([np.zeros(delay), mono[:len(mono) - delay]]) * RIGHT_GAIN
    return np.stack([mono, right], axis=1)


def fades(x, rate, seconds=FADE_SECONDS):
    n = int(seconds * rate)
    ramp = 0.5 - 0.5 * np.cos(np.pi * np.arange(n) / n)
    x = x.copy()
    x[:n] *= ramp
    x[len(x) - n:] *= ramp[::-1]
    return x


def tones(frequencies, rate, seconds, level):
    t = np.arange(int(seconds * rate)) / rate
    x = sum(level * np.sin(2 * np.pi * f * t + 0.7 * i) for i, f in enumerate(frequencies))
    return fades(x, rate)


def sine(frequency, rate, seconds=3.0):
    return Signal(f"sine {frequency:g} Hz", f"sine{frequency:g}", "tones", rate,
                  stereo(tones([frequency], rate, seconds, 0.5), rate), tones=[frequency])


def chord(frequencies, rate, seconds=3.0):
    label = "+".join(f"{f:g}" for f in frequencies)
    return Signal(f"chord {label} Hz", "chord", "tones", rate,
                  stereo(tones(frequencies, rate, seconds, 0.35), rate), tones=list(frequencies))


# Formants of a sung "ah" (centre Hz, bandwidth Hz, level) and the phrase it sings.
VOWEL_FORMANTS = [(700, 110, 1.0), (1220, 120, 0.45), (2600, 160, 0.25), (3300, 250, 0.1)]
VOWEL_NOTES = [196.0, 220.0, 261.63, 246.94, 220.0]   # G3 A3 C4 B3 A3
VOWEL_NOTE_SECONDS, VOWEL_GAP_SECONDS = 0.8, 0.12
VIBRATO_HZ, VIBRATO_CENTS = 5.5, 35.0


def vowel_pitch(rate, notes=len(VOWEL_NOTES)):
    """f0 in Hz per sample (0 in the gaps between notes): each note's vibrato grows in over 0.3 s."""
    note_frames = int(VOWEL_NOTE_SECONDS * rate)
    gap = np.zeros(int(VOWEL_GAP_SECONDS * rate))
    parts = [gap]
    for i, note in enumerate(VOWEL_NOTES[:notes]):
        t = np.arange(note_frames) / rate
        depth = VIBRATO_CENTS * np.minimum(1.0, t / 0.3)
        cents = depth * np.sin(2 * np.pi * VIBRATO_HZ * t + i)
        parts += [note * 2 ** (cents / 1200), gap]
    return np.concatenate(parts)


def vowel_level(f):
    level = np.zeros_like(f)
    for centre, bandwidth, gain in VOWEL_FORMANTS:
        level += gain / np.sqrt(1 + ((f - centre) / (0.5 * bandwidth)) ** 2)
    return level


def sung_vowel(rate, notes=len(VOWEL_NOTES)):
    """Additive "ah": harmonics up to 10 kHz falling 12 dB per octave under four formants; the
    first `notes` notes of the phrase."""
    f0 = vowel_pitch(rate, notes)
    voiced = f0 > 0
    phase = 2 * np.pi * np.cumsum(f0) / rate
    x = np.zeros(len(f0))
    for k in range(1, int(10000 / min(VOWEL_NOTES)) + 1):
        fk = k * f0
        audible = voiced & (fk < 10000)
        x += np.where(audible, vowel_level(fk) / k ** 2 * np.sin(k * phase), 0)
    # Each note starts and ends with a 20 ms fade, as a singer's onset would.
    envelope = np.zeros(len(f0))
    edges = np.flatnonzero(np.diff(voiced.astype(int)))
    for start, end in zip(edges[0::2] + 1, edges[1::2] + 1):
        envelope[start:end] = fades(np.ones(end - start), rate, 0.02)
    x *= envelope
    x *= 0.5 / np.max(np.abs(x))
    return Signal("sung vowel", "vowel", "voice", rate, stereo(x, rate))


def click_train(rate, seconds=3.0, period=0.25):
    """Decaying noise bursts (0.3 ms time constant, 2 ms long), like a rim shot, every `period` s."""
    rng = np.random.default_rng(7)
    n = int(0.002 * rate)
    burst = rng.standard_normal(n) * np.exp(-np.arange(n) / (0.0003 * rate))
    burst *= 0.8 / np.max(np.abs(burst))
    x = np.zeros(int(seconds * rate))
    times = []
    t = period
    while t + period <= seconds:
        at = int(round(t * rate))
        x[at:at + n] += burst
        times.append(at / rate)
        t += period
    return Signal("click train", "clicks", "clicks", rate, stereo(x, rate), click_times=times)


def resample(x, source_rate, rate):
    """Band-limited resampling of a whole signal by FFT (exact for the rates used here)."""
    if source_rate == rate:
        return x
    step = source_rate // gcd(source_rate, rate)
    padded = np.concatenate([x, np.zeros((-len(x)) % step + step)])
    n = len(padded) * rate // source_rate
    out = np.fft.irfft(np.fft.rfft(padded), n) * (n / len(padded))
    return out[:int(len(x) * rate / source_rate)]


def espeak_phrase(cache_dir):
    """The phrase as espeak-ng speaks it (22.05 kHz mono), made once into `cache_dir`."""
    path = os.path.join(cache_dir, "speech-espeak.wav")
    if not os.path.exists(path):
        espeak = shutil.which("espeak-ng")
        if espeak is None:
            raise RuntimeError("espeak-ng is not installed (tools/setup installs it)")
        os.makedirs(cache_dir, exist_ok=True)
        subprocess.run([espeak, "-v", SPEECH_VOICE, "-s", str(SPEECH_WORDS_PER_MINUTE), "-w", path + ".tmp",
                        SPEECH_TEXT], check=True, capture_output=True)
        os.replace(path + ".tmp", path)
    samples, rate = wavio.read(path)
    return samples[:, 0], rate


def speech(rate, cache_dir, seconds=None):
    """The phrase at `rate`; with `seconds`, only up to its first pause after that time."""
    x, source_rate = espeak_phrase(cache_dir)
    x = resample(x, source_rate, rate)
    if seconds is not None:
        quiet = np.convolve(np.abs(x) > 1e-4, np.ones(int(0.01 * rate)), mode="valid") == 0
        after = np.flatnonzero(quiet[int(seconds * rate):])
        if len(after):
            x = x[:int(seconds * rate) + after[0]]
    x = np.concatenate([np.zeros(int(0.1 * rate)), x, np.zeros(int(0.1 * rate))])
    x *= 0.5 / np.max(np.abs(x))
    return Signal("speech (espeak-ng)", "speech", "voice", rate, stereo(x, rate))


def music(rate, seconds):
    """The speed input: the sung phrase over a sustained chord and a quiet noise floor, looped."""
    rng = np.random.default_rng(11)
    voice = sung_vowel(rate).samples[:, 0]
    loop = np.resize(voice, int(seconds * rate))
    bed = tones([110.0, 164.81, 220.0], rate, seconds, 0.08)
    x = 0.6 * loop + bed + 0.003 * rng.standard_normal(len(loop))
    return Signal(f"music {seconds:g} s", "music", "mix", rate, stereo(x, rate))
