#pragma once
// An Ogg audio stream's time told by its packets, page by page, against the granule position each
// page carries: the stream's time at the end of the last packet that ends on the page. A hole
// whose later pages were numbered again, or a page of another stream put in with this one's
// serial and number, keeps the numbers and checksums whole; only the positions show it.
//
// The samples a packet adds: Vorbis, a quarter of its block and of the block before (the first
// block adds none; the block sizes come from the stream's own setup header); Opus, the duration
// its first bytes give (at 48 kHz, as its positions count); FLAC, the block size in its frame's
// header, and over a gap in the frames' numbers what the numbers skip, as muxers count it (the gap
// is the decoder's to name, at the frame). Header packets add none.
//
// A stream may start at any time (one cut from a longer stream): the first page where an audio
// packet ends sets where, and every later page's position must be that start plus the samples of
// its packets. The page where the last audio packet ends may give less (the end trimmed), though
// it need not be the page flagged last (empty pages may follow it); a stream whose only audio
// page is flagged its last starts at 0. The first page's position alone is never wrong, so where
// the second disagrees with it either may lie: the one whose position parts from a start at 0
// (where encoders start) is named, or both when neither starts there. A second page that is the
// last may trim the end by less than its last packet, counted from either start.
//
// A lost page may also show as a page whose first packet goes on one that no page before it left
// open: libogg passes over that part of a packet without a word, and the page's position counts it.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "tools/host/oggpages.h"

namespace host::ogg {

// A page whose position parts from its packets' time.
struct Parting {
    off_t at = 0; // bytes
    uint32_t number = 0;
    int64_t granule = 0, due = 0;
    bool last = false; // flagged the stream's last
    bool hole = false; // its first packet goes on one that no page before it began: a page is lost
    std::optional<PagePosition> second{}; // the page after the first audio page, when the two disagree
                                        // and neither starts the stream at 0 (`due` by its position)
};

class StreamTime {
public:
    // Of an audio codec (isAudio).
    explicit StreamTime(Codec codec);
    ~StreamTime();
    StreamTime(const StreamTime&) = delete;
    StreamTime& operator=(const StreamTime&) = delete;

    // Takes the stream's next page (whole, its checksum and number checked), at byte `at`: the
    // first page whose position parts from its packets' time, once that shows (a page that gives
    // less shows it only when audio follows it). Nothing once a packet's length cannot be told
    // (the decoder says what is wrong with it).
    std::optional<Parting> take(const uint8_t* page, size_t size, off_t at);

    // Whether the first position puts the stream's start before 0 (as a stream cut from a longer
    // one may be left): decoders play the audio before 0 as well, past the length its positions count.
    bool startsBeforeZero() const { return started_ && start_ < 0; }
    // Whether a Vorbis stream's only audio page, flagged its last, trims a whole packet or more
    // from its end (as ffmpeg leaves a short stream it cuts without coding it again): its decoder
    // trims no more than the last packet, so plays past the length its position counts.
    bool trimsPastItsLastPacket() const;
    // Whether the pages' positions are the stream's time yet: once an audio packet has ended
    // (header pages carry 0, which a start before 0 goes back from), or once the time is lost.
    bool timed() const { return started_ || lost_; }

private:
    struct Packets;
    std::unique_ptr<Packets> packets_;
    Parting disagreement(const Parting& here) const;

    bool lost_ = false;    // a packet's length could not be told: the time is unknown from there
    bool started_ = false; // an audio packet ended: `start_` is set
    bool judged_ = false;  // a second audio page's position came, agreeing with the first or not
    bool open_ = false;    // the last page read ends inside a packet
    int64_t start_ = 0, samples_ = 0;
    int64_t lastPacket_ = 0; // the samples of the last audio packet taken
    int64_t granule_ = 0;  // the last position taken
    Parting first_{};      // the first audio page, `due` where its packets end from 0
    std::optional<Parting> short_; // a page that gives less than its packets' time, until audio follows
};

} // namespace host::ogg
