"""The quality benchmark's analyses on synthetic signals whose answers are known.

Run by CTest (quality.analysis) with bench/quality on the path; takes a few seconds.
"""

import os
import tempfile
import unittest

import numpy as np

import measures
import signals
import wavio
import yin

RATE = 44100


def harmonic(f0, rate=RATE, harmonics=8):
    """A steady or gliding voice-like tone: `f0` is Hz per sample (or a constant)."""
    f0 = np.asarray(f0, dtype=np.float64)
    phase = 2 * np.pi * np.cumsum(f0) / rate
    return sum(np.sin(k * phase) / k for k in range(1, harmonics + 1))


def cents_off(a, b):
    return 1200 * np.log2(a / b)


class YinTest(unittest.TestCase):
    def test_steady_tones(self):
        for f0 in (82.0, 196.0, 440.0, 987.0):
            with self.subTest(f0=f0):
                t = yin.track(harmonic(np.full(RATE, f0)), RATE)
                voiced = t.f0[np.isfinite(t.f0)]
                self.assertGreater(len(voiced), 0.8 * len(t.f0))
                self.assertLess(np.max(np.abs(cents_off(voiced, f0))), 0.5)

    def test_vibrato_followed_in_time(self):
        # 5.5 Hz vibrato of +-50 cents: the tracked contour matches the true one at the frame times
        # (read 2 ms early or late, the median error would more than double).
        n = 2 * RATE
        truth = 220 * 2 ** (50 / 1200 * np.sin(2 * np.pi * 5.5 * np.arange(n) / RATE))
        t = yin.track(harmonic(truth), RATE)
        expected = np.interp(t.times, np.arange(n) / RATE, truth)
        voiced = np.isfinite(t.f0)
        self.assertGreater(np.count_nonzero(voiced), 0.8 * len(voiced))
        self.assertLess(np.median(np.abs(cents_off(t.f0[voiced], expected[voiced]))), 1.5)

    def test_silence_and_onsets_unvoiced(self):
        x = np.concatenate([np.zeros(RATE // 2), harmonic(np.full(RATE // 2, 300.0)), np.zeros(RATE // 2)])
        t = yin.track(x, RATE)
        voiced = np.isfinite(t.f0)
        self.assertFalse(voiced[(t.times < 0.5) | (t.times > 1.0)].any())
        self.assertTrue(voiced[(t.times > 0.55) & (t.times < 0.95)].all())
        # Frames straddling the onset or the end slip, if at all, by cents, never by an octave.
        self.assertLess(np.max(np.abs(cents_off(t.f0[voiced], 300.0))), 2.0)

    def test_noise_unvoiced(self):
        t = yin.track(np.random.default_rng(1).standard_normal(RATE // 2), RATE)
        self.assertLess(np.count_nonzero(np.isfinite(t.f0)), 0.05 * len(t.f0))


class PeakTest(unittest.TestCase):
    def test_interpolated_between_bins(self):
        # Frequencies off the FFT grid, detuned by known amounts from the targets.
        t = np.arange(2 * RATE) / RATE
        for target, detune in ((110.0, 0.0), (440.0, 7.3), (3000.0, -12.5), (1234.5, 0.4)):
            with self.subTest(target=target, detune=detune):
                x = np.sin(2 * np.pi * target * 2 ** (detune / 1200) * t + 0.3)
                (error,) = measures.peak_cents(x, RATE, 0.5, [target], 600)
                self.assertAlmostEqual(error, detune, delta=0.05)

    def test_each_chord_tone_finds_its_own_peak(self):
        t = np.arange(2 * RATE) / RATE
        x = np.sin(2 * np.pi * 220 * t) + 0.3 * np.sin(2 * np.pi * 329.63 * 2 ** (3 / 1200) * t)
        low, high = measures.peak_cents(x, RATE, 0.5, [220.0, 329.63], 300)
        self.assertAlmostEqual(low, 0.0, delta=0.05)
        self.assertAlmostEqual(high, 3.0, delta=0.05)

    def test_short_output_refused(self):
        with self.assertRaises(ValueError):
            measures.peak_cents(np.zeros(RATE), RATE, 0.5, [440.0], 600)


class F0ErrorsTest(unittest.TestCase):
    def test_shifted_and_late_output_measured_on_pitch(self):
        n = 2 * RATE
        source = 200 * 2 ** (30 / 1200 * np.sin(2 * np.pi * 5 * np.arange(n) / RATE))
        ratio, late = 2 ** (5 / 12), int(0.012 * RATE)
        output = np.concatenate([np.zeros(late), harmonic(source * ratio)])[:n]
        found = measures.f0_errors(yin.track(harmonic(source), RATE), output, RATE, ratio)
        self.assertGreater(len(found.absolute_cents), 1000)
        self.assertLess(np.median(found.absolute_cents), 1.0)
        for offset in found.offsets_ms:
            self.assertAlmostEqual(offset, 12.0, delta=0.5)

    def test_wrong_pitch_shows_as_error(self):
        n = RATE
        track = yin.track(harmonic(np.full(n, 200.0)), RATE)
        found = measures.f0_errors(track, harmonic(np.full(n, 200.0 * 2 ** (20 / 1200))), RATE, 1.0)
        self.assertAlmostEqual(np.median(found.absolute_cents), 20.0, delta=1.0)


def delayed(x, samples):
    return np.concatenate([np.zeros(samples), x])[:len(x)]


class RoundTripTest(unittest.TestCase):
    def test_delayed_copy_is_perfect(self):
        x = harmonic(np.full(RATE, 180.0)) + 0.01 * np.random.default_rng(2).standard_normal(RATE)
        y = np.concatenate([np.zeros(321), x])
        lsd, snr = measures.round_trip(x, y, RATE, 321)
        self.assertLess(lsd, 1e-6)
        self.assertGreater(snr, 100)

    def test_known_noise_gives_its_snr(self):
        rng = np.random.default_rng(3)
        x = rng.standard_normal(RATE)
        y = x + 0.1 * rng.standard_normal(RATE)   # 20 dB below the signal
        lsd, snr = measures.round_trip(x, y, RATE, 0)
        self.assertAlmostEqual(snr, 20.0, delta=0.3)
        self.assertGreater(lsd, 0.1)

    def test_gain_change_is_its_level_in_lsd(self):
        x = np.random.default_rng(4).standard_normal(RATE)
        lsd, _ = measures.round_trip(x, 10 ** (-3 / 20) * x, RATE, 0)
        self.assertAlmostEqual(lsd, 3.0, delta=0.05)

    def test_lag_is_the_outputs_place_not_the_highest_correlation(self):
        # A voice with vibrato, then a burst of clicks, which the output repeats 40 ms late: the
        # clicks correlate more than the voices do at any lag, yet leave the f0 contour alone. A
        # compensated output is taken where it is meant to be (at 0, even when it comes 12 ms
        # late); one that takes nothing off is found where it is, to the sample.
        n = 2 * RATE
        f0 = 200 * 2 ** (40 / 1200 * np.sin(2 * np.pi * 5 * np.arange(n) / RATE))
        voice = 0.3 * harmonic(f0) * (np.arange(n) < 1.6 * RATE)
        clicks = int(1.7 * RATE) + np.arange(0, 1000, 100)
        x = voice.copy()
        x[clicks] = 30.0
        track = yin.track(x, RATE)
        for late, compensated, expected in ((0, True, 0), (529, True, 0), (0, False, 0), (529, False, 529)):
            with self.subTest(late=late, compensated=compensated):
                y = delayed(voice, late)
                y[clicks + 1764] = 30.0
                self.assertEqual(measures.round_trip_lag(track, x, y, RATE, compensated), expected)

    def test_unvoiced_output_has_no_place(self):
        x = harmonic(np.full(RATE, 200.0))
        noise = np.random.default_rng(7).standard_normal(RATE)
        self.assertIsNone(measures.round_trip_lag(yin.track(x, RATE), x, noise, RATE, False))


class ClickSpreadTest(unittest.TestCase):
    def test_sharp_and_smeared_clicks(self):
        times = [0.1, 0.3, 0.5]
        sharp = np.zeros(int(0.7 * RATE))
        for t in times:
            sharp[int(t * RATE)] = 1.0
        before, after = measures.click_spread(sharp, RATE, times)
        self.assertLess(before + after, 0.1)
        # A 5 ms exponential tail holds 95 % of its energy within 7.5 ms (-ln 0.05 / 2 time constants),
        # counted from the smoothed envelope's peak, which lies up to 0.25 ms into the tail.
        tail = np.exp(-np.arange(int(0.05 * RATE)) / (0.005 * RATE))
        smeared = np.convolve(sharp, tail)[:len(sharp)]
        before, after = measures.click_spread(smeared, RATE, times)
        self.assertLess(before, 0.1)
        self.assertAlmostEqual(after, 7.49 - 0.125, delta=0.15)


class SignalsTest(unittest.TestCase):
    def test_resample_keeps_pitch(self):
        t = np.arange(int(1.5 * 22050)) / 22050
        y = signals.resample(np.sin(2 * np.pi * 1000 * t), 22050, 48000)
        self.assertEqual(len(y), int(1.5 * 48000))
        (error,) = measures.peak_cents(y, 48000, 0.25, [1000.0], 100)
        self.assertAlmostEqual(error, 0.0, delta=0.01)

    def test_right_channel_quieter_and_later(self):
        s = signals.click_train(RATE, seconds=1.0)
        left, right = s.samples[:, 0], s.samples[:, 1]
        delay = s.delays[1]
        np.testing.assert_allclose(right[delay:], signals.RIGHT_GAIN * left[:len(left) - delay])

    def test_vowel_follows_its_notes(self):
        s = signals.sung_vowel(RATE, notes=2)
        t = yin.track(s.samples[:, 0], RATE)
        truth = signals.vowel_pitch(RATE, 2)
        expected = np.interp(t.times, np.arange(len(truth)) / RATE, truth)
        voiced = np.isfinite(t.f0) & (expected > 0)
        self.assertLess(np.median(np.abs(cents_off(t.f0[voiced], expected[voiced]))), 1.0)


class WavTest(unittest.TestCase):
    def test_formats_round_trip(self):
        x = np.stack([np.linspace(-0.9, 0.9, 1000), np.linspace(0.5, -0.5, 1000)], axis=1)
        with tempfile.TemporaryDirectory() as folder:
            for bits, tolerance in ((32, 1e-7), (24, 2 ** -23), (16, 2 ** -15)):
                with self.subTest(bits=bits):
                    path = os.path.join(folder, f"{bits}.wav")
                    wavio.write(path, x, 48000, bits=bits)
                    y, rate = wavio.read(path)
                    self.assertEqual(rate, 48000)
                    self.assertEqual(y.shape, x.shape)
                    np.testing.assert_allclose(y, x, atol=tolerance)

    def test_bad_files_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = {"empty": b"", "not wave": b"RIFF\x00\x00\x00\x00AVI junk....",
                     "no data": b"RIFF\x04\x00\x00\x00WAVE"}
            for name, body in cases.items():
                with self.subTest(name):
                    path = os.path.join(folder, name)
                    with open(path, "wb") as f:
                        f.write(body)
                    with self.assertRaises(wavio.WavError):
                        wavio.read(path)


if __name__ == "__main__":
    unittest.main()
