"""What the table measures, on one channel of an input and of a shifter's output.

- `peak_cents`: frequency of the output's spectral peaks (4-term Blackman-Harris window over one
  second, zero-padded 8x, log-parabolic interpolation) against the targets, in cents.
- `f0_errors`: YIN f0 of the output against the input's f0 times the ratio, frame by frame over
  frames voiced in both, after the output is aligned to the input block by block (the lag that
  fits the two contours best, in 0.25 ms steps within +-50 ms; reported as the output's offset).
- `round_trip_lag`: where a twice-shifted signal is measured: 0 for a delay-compensated render;
  for one that takes nothing off, where its f0 contour lines up with the input's, refined to the
  waveforms' best cross-correlation within +-2 ms of that.
- `round_trip`: log-spectral distance and SNR of a twice-shifted signal against the input at a lag.
- `click_spread`: around each click, the time from the 5 % energy point to the envelope's peak
  (before) and from the peak to the 95 % point (after), in ms.
"""

from dataclasses import dataclass

import numpy as np

import yin

CENTS_PER_OCTAVE = 1200.0


def cents(ratio):
    return CENTS_PER_OCTAVE * np.log2(ratio)


def blackman_harris(n):
    k = 2 * np.pi * np.arange(n) / n
    return 0.35875 - 0.48829 * np.cos(k) + 0.14128 * np.cos(2 * k) - 0.01168 * np.cos(3 * k)


def peak_cents(x, rate, start_seconds, targets, search_cents):
    """Signed error in cents of the strongest peak within `search_cents` of each target."""
    start = int(start_seconds * rate)
    segment = x[start:start + rate]
    if len(segment) < rate:
        raise ValueError("the output is shorter than the measured second")
    nfft = 8 * (1 << int(np.ceil(np.log2(rate))))
    spectrum = np.abs(np.fft.rfft(segment * blackman_harris(rate), nfft)) + 1e-30
    bin_hz = rate / nfft
    errors = []
    for target in targets:
        low = int(np.floor(target * 2 ** (-search_cents / 1200) / bin_hz))
        high = int(np.ceil(target * 2 ** (search_cents / 1200) / bin_hz))
        k = low + int(np.argmax(spectrum[low:high + 1]))
        a, b, c = np.log(spectrum[k - 1:k + 2])
        denominator = a - 2 * b + c
        offset = 0.5 * (a - c) / denominator if denominator < 0 else 0.0
        errors.append(float(cents((k + offset) * bin_hz / target)))
    return errors


@dataclass
class F0Errors:
    absolute_cents: np.ndarray  # |error| per frame voiced in both
    offsets_ms: list            # where the output's contour lines up with the input's, block by block


LAG_STEP_MS, LAG_COARSE_MS, LAG_RANGE_MS = 0.25, 1.0, 50.0
ROBUST_CENTS = 100.0    # frames further off than this (octave slips, onsets) weigh as this in the fit
BLOCK_SECONDS = 0.5     # each block of the contour is aligned on its own
BLOCK_FRAMES_MIN = 100  # blocks with fewer voiced frames take the lag of the whole contour


def f0_errors(source_track, output, rate, ratio):
    """The output's f0 against the input's times `ratio`. Aligned block by block: a shifter whose
    timing wanders (an overlap-add one, say) is measured on its pitch, and the wander shows in
    the offsets."""
    out = yin.track(output, rate)
    expected = np.log2(source_track.f0 * ratio)
    got = np.log2(out.f0)
    whole = _fit(out, got, source_track.times, expected, 0.0, LAG_RANGE_MS)
    if whole is None:
        return F0Errors(np.array([]), [])
    block = int(round(BLOCK_SECONDS / source_track.hop))
    errors, offsets = [], []
    for start in range(0, len(expected), block):
        part = slice(start, start + block)
        own = None
        if np.count_nonzero(np.isfinite(expected[part])) >= BLOCK_FRAMES_MIN:
            own = _fit(out, got, source_track.times[part], expected[part], 0.0, LAG_RANGE_MS)
        lag = own[0] if own is not None else whole[0]
        found = own if own is not None else _fit(out, got, source_track.times[part], expected[part], lag, 0.0)
        if found is not None:
            errors.append(found[1])
            offsets.append(lag)
    return F0Errors(np.concatenate(errors), offsets)


def _fit(track, log_f0, times, expected, centre_ms, reach_ms):
    """(lag in ms, |errors| in cents) of the best lag within `reach_ms` of `centre_ms`: coarse
    steps first, then fine steps around the best coarse lag. None if no frame is voiced in both."""
    def cost(lag_ms):
        shifted = _contour_at(track, log_f0, times + lag_ms / 1000)
        both = np.isfinite(expected) & np.isfinite(shifted)
        error = np.abs(shifted[both] - expected[both]) * CENTS_PER_OCTAVE
        return (np.mean(np.minimum(error, ROBUST_CENTS) ** 2) if len(error) else np.inf), lag_ms, error

    coarse = min((cost(centre_ms + d) for d in np.arange(-reach_ms, reach_ms + 1e-9, LAG_COARSE_MS)),
                 key=lambda c: c[0])
    fine_reach = min(reach_ms, LAG_COARSE_MS)
    best = min((cost(coarse[1] + d) for d in np.arange(-fine_reach, fine_reach + 1e-9, LAG_STEP_MS)),
               key=lambda c: c[0])
    return None if not np.isfinite(best[0]) else (float(best[1]), best[2])


def _contour_at(track, log_f0, times):
    """The log-f0 contour read at `times` by linear interpolation; NaN where a neighbour is unvoiced."""
    position = (times - track.times[0]) / track.hop
    i = np.floor(position).astype(int)
    inside = (i >= 0) & (i + 1 < len(log_f0))
    i = np.clip(i, 0, len(log_f0) - 2)
    w = position - i
    value = (1 - w) * log_f0[i] + w * log_f0[i + 1]
    return np.where(inside, value, np.nan)


def align(reference, y, centre, reach):
    """The lag (in samples, output later is positive) within `reach` of `centre` at which `y`
    correlates best with `reference`."""
    n = len(reference) + len(y)
    nfft = 1 << int(np.ceil(np.log2(n)))
    corr = np.fft.irfft(np.fft.rfft(y, nfft) * np.conj(np.fft.rfft(reference, nfft)), nfft)
    lags = np.arange(centre - reach, centre + reach + 1)
    return int(lags[np.argmax(corr[lags % nfft])])


# A voice's waveform correlates about as well a pitch period (some 4 to 10 ms here) either side of
# where it lines up, and after a round trip the highest peak is often not the true one: around where
# the f0 contour puts the output, the search reaches short of the next period.
REFINE_MS = 2.0


def round_trip_lag(track, reference, y, rate, compensated):
    """The lag (samples) a round trip is measured at; None if its f0 contour never meets the
    input's (`track`). A compensated render is where its host put it, at 0. One that takes no
    delay off (an overlap-add shifter's offset grows with the ratio and drifts) is placed by its
    f0 contour, which has no period to slip by, then by the waveform within REFINE_MS of that."""
    if compensated:
        return 0
    offsets = f0_errors(track, y, rate, 1.0).offsets_ms
    if not offsets:
        return None
    centre = int(round(np.median(offsets) * rate / 1000))
    return align(reference, y, centre, int(REFINE_MS * rate / 1000))


def lined_up(reference, y, lag, margin):
    """Both signals over their common span after moving `y` by `lag`, less `margin` at each end."""
    if lag >= 0:
        y = y[lag:]
    else:
        y = np.concatenate([np.zeros(-lag), y])
    n = min(len(reference), len(y))
    return reference[margin:n - margin], y[margin:n - margin]


LSD_FRAME, LSD_HOP = 2048, 512
LSD_LOW_HZ, LSD_HIGH_HZ = 50.0, 16000.0
LSD_FLOOR_DB = -80.0    # below the loudest bin: both spectra are floored here
LSD_FRAMES_DB = -40.0   # frames of the input this far below its loudest are left out


ROUND_TRIP_MARGIN_SECONDS = 0.1   # left out at each end, where a render starts and stops


def round_trip(reference, y, rate, lag):
    """(log-spectral distance in dB, SNR in dB) of `y` moved by `lag` samples against `reference`."""
    a, b = lined_up(reference, y, lag, int(ROUND_TRIP_MARGIN_SECONDS * rate))
    snr = 10 * np.log10(np.sum(a * a) / max(np.sum((a - b) ** 2), 1e-30))
    window = np.hanning(LSD_FRAME)
    starts = np.arange(0, len(a) - LSD_FRAME, LSD_HOP)
    index = starts[:, None] + np.arange(LSD_FRAME)
    pa = np.abs(np.fft.rfft(a[index] * window)) ** 2
    pb = np.abs(np.fft.rfft(b[index] * window)) ** 2
    freqs = np.fft.rfftfreq(LSD_FRAME, 1 / rate)
    band = (freqs >= LSD_LOW_HZ) & (freqs <= min(LSD_HIGH_HZ, 0.45 * rate))
    floor = np.max(pa) * 10 ** (LSD_FLOOR_DB / 10)
    frame_energy = np.sum(pa, axis=1)
    active = frame_energy > np.max(frame_energy) * 10 ** (LSD_FRAMES_DB / 10)
    difference = 10 * np.log10((pa[active][:, band] + floor) / (pb[active][:, band] + floor))
    lsd = float(np.mean(np.sqrt(np.mean(difference ** 2, axis=1))))
    return lsd, float(snr)


CLICK_WINDOW_SECONDS = 0.06
ENVELOPE_SECONDS = 0.0005
ENERGY_EDGES = (0.05, 0.95)


def click_spread(y, rate, click_times):
    """Mean over clicks of (ms before the envelope peak, ms after it) holding 90 % of the energy."""
    half = int(CLICK_WINDOW_SECONDS * rate)
    smooth = int(ENVELOPE_SECONDS * rate) | 1
    kernel = np.hanning(smooth + 2)[1:-1]
    before, after = [], []
    for t in click_times:
        centre = int(round(t * rate))
        if centre - half < 0 or centre + half > len(y):
            continue
        energy = y[centre - half:centre + half] ** 2
        total = np.sum(energy)
        if total <= 0:
            continue
        cumulative = np.cumsum(energy) / total
        first = int(np.searchsorted(cumulative, ENERGY_EDGES[0]))
        last = int(np.searchsorted(cumulative, ENERGY_EDGES[1]))
        peak = int(np.argmax(np.convolve(energy, kernel, mode="same")))
        before.append(max(0, peak - first) / rate * 1000)
        after.append(max(0, last - peak) / rate * 1000)
    if not before:
        return float("nan"), float("nan")
    return float(np.mean(before)), float(np.mean(after))
