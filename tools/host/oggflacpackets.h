#pragma once
// The frames of an Ogg FLAC stream as its pages carry them, one a packet. libFLAC's Ogg decoder
// tells neither where a frame is (its position counts the Ogg bytes it buffered) nor whether it
// read a frame or made it up (it fills a gap in the frames' numbers with silence, without a
// report), so the packets are read here as well, from the same bytes, in step with it: the byte
// and page each frame begins on, and the header it begins with, whose number says which frame it is.
//
// The stream's first packet is its mapping header ("\x7F" "FLAC", then STREAMINFO), the other
// metadata blocks follow one a packet; the first packet that begins with a frame's sync code is
// its first frame, and every packet after it is a frame (a damaged one perhaps). The pages are
// read as the page walk (oggpages.h) found them: whole, one after the other.

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <optional>

#include <ogg/ogg.h>

#include "tools/host/filerange.h"
#include "tools/host/flacframe.h"

namespace host::ogg {

class FlacPackets {
public:
    // The frames of the stream of serial `serial` in `bytes` (a link of an Ogg file).
    FlacPackets(const FileRange& bytes, uint32_t serial);
    ~FlacPackets();
    FlacPackets(const FlacPackets&) = delete;
    FlacPackets& operator=(const FlacPackets&) = delete;

    struct Frame {
        int64_t at = 0;       // bytes of the file: where its packet begins
        uint32_t page = 0;    // the number of the page it begins on
        std::optional<flac::FrameHeader> header; // none where its first bytes are no frame header
    };
    // The frame due next; null past the last.
    const Frame* due();
    // The frame due was decoded: the one after it is due.
    void taken();

private:
    bool readPage();

    FileRange bytes_;
    uint32_t serial_;
    ogg_stream_state stream_{};
    int64_t nextPage_ = 0;       // bytes of the file: the next page
    bool framesBegun_ = false; // a packet began with a frame's sync code
    std::deque<Frame> starts_; // packets begun on the pages read, not yet whole
    std::deque<Frame> frames_; // whole, not yet taken
};

} // namespace host::ogg
