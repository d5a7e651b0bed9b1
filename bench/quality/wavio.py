"""WAV files as numpy arrays (frames x channels, float64).

Reads what the shifters under test write: RIFF/WAVE with a `fmt ` chunk of format 1 (PCM,
16/24/32-bit), 3 (IEEE float, 32/64-bit) or 0xFFFE (extensible, either of those sub-formats).
Anything else is refused with a message naming the file and what it holds. Writes 32-bit float
or 16/24-bit PCM.
"""

import struct

import numpy as np

PCM, FLOAT, _EXTENSIBLE = 1, 3, 0xFFFE


class WavError(Exception):
    pass


def _layout(path):
    """(format code, channels, rate, block align, bits per sample, data offset, data size)."""
    with open(path, "rb") as f:
        head = f.read(12)
        if len(head) < 12 or head[0:4] != b"RIFF" or head[8:12] != b"WAVE":
            raise WavError(f"{path} is not a RIFF/WAVE file")
        fmt = None
        while True:
            chunk = f.read(8)
            if len(chunk) < 8:
                raise WavError(f"{path} has no {'fmt' if fmt is None else 'data'} chunk")
            tag, size = chunk[0:4], struct.unpack_from("<I", chunk, 4)[0]
            if tag == b"data":
                if fmt is None:
                    raise WavError(f"{path} has its data before its fmt chunk")
                return fmt + (f.tell(), size)
            body = f.read(size + (size & 1))
            if tag == b"fmt ":
                if size < 16:
                    raise WavError(f"{path}: fmt chunk of {size} bytes")
                code, channels, rate, _, align, bits = struct.unpack_from("<HHIIHH", body)
                if code == _EXTENSIBLE and size >= 40:
                    code = struct.unpack_from("<H", body, 24)[0]
                fmt = (code, channels, rate, align, bits)


def format_of(path):
    """(format code, bits per sample)."""
    code, _, _, _, bits, _, _ = _layout(path)
    return code, bits


def read(path):
    """Returns (samples, rate): samples is frames x channels, float64 in [-1, 1] for PCM."""
    code, channels, rate, align, bits, offset, size = _layout(path)
    with open(path, "rb") as f:
        f.seek(offset)
        body = f.read(size)
    if channels < 1 or bits < 8 or align != channels * bits // 8:
        raise WavError(f"{path}: {channels} channels of {bits} bits in blocks of {align} bytes")
    frames = len(body) // align
    body = body[:frames * align]
    if code == FLOAT and bits in (32, 64):
        samples = np.frombuffer(body, dtype="<f4" if bits == 32 else "<f8").astype(np.float64)
    elif code == PCM and bits in (16, 32):
        kind = "<i2" if bits == 16 else "<i4"
        samples = np.frombuffer(body, dtype=kind).astype(np.float64) / float(2 ** (bits - 1))
    elif code == PCM and bits == 24:
        raw = np.frombuffer(body, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        value = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        value = np.where(value >= 1 << 23, value - (1 << 24), value)
        samples = value.astype(np.float64) / float(1 << 23)
    else:
        raise WavError(f"{path}: unsupported sample format {code} with {bits} bits")
    return samples.reshape(frames, channels), rate


def write(path, samples, rate, bits=32):
    """Writes frames x channels (or a 1-D mono array) as 32-bit float or 16/24-bit PCM (rounded,
    not dithered)."""
    samples = np.asarray(samples, dtype=np.float64)
    if samples.ndim == 1:
        samples = samples[:, None]
    frames, channels = samples.shape
    if bits == 32:
        body = samples.astype("<f4").tobytes()
        # A non-PCM format carries cbSize and a fact chunk; some readers warn without them.
        header = struct.pack("<4sI4s4sIHHIIHHH4sII4sI", b"RIFF", 50 + len(body), b"WAVE", b"fmt ", 18, FLOAT,
                             channels, rate, rate * channels * 4, channels * 4, 32, 0, b"fact", 4, frames,
                             b"data", len(body))
    elif bits in (16, 24):
        full = 2 ** (bits - 1)
        value = np.clip(np.round(samples * full), -full, full - 1).astype("<i4")
        body = value.astype("<i2").tobytes() if bits == 16 else \
            value.view(np.uint8).reshape(frames, channels, 4)[:, :, :3].tobytes()
        size = bits // 8
        header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, PCM, channels,
                             rate, rate * channels * size, channels * size, bits, b"data", len(body))
    else:
        raise WavError(f"{path}: cannot write {bits}-bit samples")
    with open(path, "wb") as f:
        f.write(header)
        f.write(body)
