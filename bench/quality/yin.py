"""YIN fundamental-frequency tracker (de Cheveigne and Kawahara, 2002), vectorised over frames.

For each frame the difference function d(tau) = sum over the window of (x[j] - x[j + tau])^2 is
formed from energies and an FFT cross-correlation, normalised by its running mean (the cumulative
mean normalised difference), and the first dip below the threshold is refined by a parabola.
A frame is voiced when such a dip exists, the frame is not near silence and its neighbours within
10 ms are voiced too: at onsets and ends the window straddles a change and the tracker slips an
octave, which says nothing about the shifter.
"""

from dataclasses import dataclass

import numpy as np

F0_MIN, F0_MAX = 40.0, 1200.0
THRESHOLD = 0.15        # absolute threshold of the normalised difference: no dip below it, unvoiced
SILENCE_DB = -45.0      # frames this far below the loudest are unvoiced
EDGE_SECONDS = 0.01     # frames this close to an unvoiced one are left out (onsets slip octaves)
HOP_SECONDS = 0.001


@dataclass
class Track:
    times: np.ndarray   # frame centres, seconds
    f0: np.ndarray      # Hz (NaN where unvoiced)
    hop: float          # seconds


def track(x, rate, hop_seconds=HOP_SECONDS, chunk=256):
    x = np.asarray(x, dtype=np.float64)
    lag_max = int(np.ceil(rate / F0_MIN))
    lag_min = int(np.floor(rate / F0_MAX))
    window = lag_max                      # at least one period of the lowest f0
    span = window + lag_max + 2
    hop = max(1, int(round(hop_seconds * rate)))
    starts = np.arange(0, max(0, len(x) - span), hop)
    nfft = 1 << int(np.ceil(np.log2(span)))
    period = np.full(len(starts), np.nan)
    power = np.zeros(len(starts))
    squares = np.concatenate([[0.0], np.cumsum(x * x)])
    lags = np.arange(lag_max + 2)
    for first in range(0, len(starts), chunk):
        s = starts[first:first + chunk]
        frames = x[s[:, None] + np.arange(span)]
        head = np.zeros_like(frames)
        head[:, :window] = frames[:, :window]
        corr = np.fft.irfft(np.conj(np.fft.rfft(head, nfft)) * np.fft.rfft(frames, nfft), nfft)[:, :lag_max + 2]
        e0 = squares[s + window] - squares[s]
        et = squares[s[:, None] + lags + window] - squares[s[:, None] + lags]
        d = np.maximum(e0[:, None] + et - 2 * corr, 0.0)
        running = np.cumsum(d[:, 1:], axis=1)
        cmnd = np.ones_like(d)
        cmnd[:, 1:] = d[:, 1:] * lags[1:] / np.maximum(running, 1e-300)
        power[first:first + len(s)] = e0 / window
        period[first:first + len(s)] = _pick(cmnd, lag_min, lag_max)
    loud = power > np.max(power, initial=0.0) * 10 ** (SILENCE_DB / 10)
    period[~loud] = np.nan
    edge = int(round(EDGE_SECONDS * rate / hop))
    unvoiced = np.concatenate([np.ones(edge, bool), ~np.isfinite(period), np.ones(edge, bool)])
    near = np.convolve(unvoiced, np.ones(2 * edge + 1), mode="valid") > 0
    period[near] = np.nan
    # A frame's estimate is the mean over the window and the window one period later: its time
    # is the middle of both, which moves with the period. The track is read on a regular grid.
    centres = (starts + (window + np.nan_to_num(period, nan=0.0)) / 2) / rate
    times = (starts + window / 2) / rate
    f0 = rate / period
    voiced = np.isfinite(f0)
    if np.count_nonzero(voiced) >= 2:
        # (an octave jump can step a centre back by a few samples: keep them in order)
        f0 = np.where(voiced, np.interp(times, np.maximum.accumulate(centres[voiced]), f0[voiced]), np.nan)
    return Track(times, f0, hop / rate)


def _pick(cmnd, lag_min, lag_max):
    """Period in samples per frame (NaN where unvoiced): the first dip under the threshold,
    followed down to its minimum and refined by a parabola."""
    region = cmnd[:, lag_min:lag_max + 1]
    rows = np.arange(len(cmnd))
    below = region < THRESHOLD
    has = below.any(axis=1)
    tau = lag_min + np.argmax(below, axis=1)
    while True:
        step = has & (tau + 1 <= lag_max)
        step[step] = cmnd[rows[step], tau[step] + 1] < cmnd[rows[step], tau[step]]
        if not step.any():
            break
        tau = tau + step
    inner = (tau > lag_min) & (tau < lag_max)
    t = np.clip(tau, 1, cmnd.shape[1] - 2)
    a, b, c = cmnd[rows, t - 1], cmnd[rows, t], cmnd[rows, t + 1]
    denominator = a - 2 * b + c
    with np.errstate(divide="ignore", invalid="ignore"):
        offset = np.where(inner & (denominator > 0), 0.5 * (a - c) / denominator, 0.0)
    return np.where(has, tau + offset, np.nan)
