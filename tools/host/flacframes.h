#pragma once
// How a FLAC file ends: on a whole frame, inside one, or on other bytes. A decoder tells none of
// it: a file cut inside a frame's header ends its stream without an error, and one stopped by a
// damaged frame looks like one cut there.
//
// The file: "fLaC", metadata blocks (a byte of last-block flag and type, a 24-bit size, the body;
// STREAMINFO first), then frames. A frame is
//
//   header: sync 0xFFF8 (fixed block size) or 0xFFF9 (variable), a byte of block-size and
//           sample-rate codes, a byte of channel assignment, sample-size code and a zero bit,
//           the frame's number (fixed) or first sample's (variable) coded as UTF-8 is, up to 7
//           bytes, 0 to 2 bytes of block size and 0 to 2 of rate when their codes say so, then a
//           CRC-8 (polynomial 0x07, from 0) of the header;
//   subframes, one per channel, padded to a byte;
//   CRC-16 (polynomial 0x8005, from 0) of the whole frame before it.
//
// Subframes are not parsed: a frame runs from its header to the next header before which the
// CRC-16 checks out. So only the tail of the file is read, a window of at least two of the
// largest frames the stream's STREAMINFO allows.

#include <cstdint>

namespace host::flac {

struct Ending {
    enum Kind {
        unknown,     // no frames found in the window, or other bytes after the last whole frame
        wholeFrames, // the last frame ends with the file and checks out
        cutFrame,    // the bytes after the last whole frame begin as a frame does: a frame cut short
    };
    Kind kind = unknown;
    int64_t samplesHeld = 0; // wholeFrames: the samples up to the end of the last frame
};

// How the FLAC file `fd` ends; unknown when it is no FLAC file this reads (such as one behind an
// ID3 tag). Reads by offset: the file position is left as it was.
Ending endingOf(int fd);

} // namespace host::flac
