#pragma once
// How much sample data an uncompressed audio file's header promises, and how much the file
// holds. libsndfile shortens the frame count of a cut file to what is there without a word, so
// a truncated file would play as a shorter one; this reads the header itself to tell.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct DataExtent {
    uint64_t declaredBytes = 0;  // what the header says the sample data takes
    uint64_t availableBytes = 0; // what the file holds from the start of the sample data on
    // The size is a writer's placeholder for "unknown" (a stream whose writer could not go back
    // to fill it in): the data runs to the end of the file, and `declaredBytes` is what it holds.
    bool unknownSize = false;
    // The size field: its offset in the file, its width, its byte order, and what it counts
    // besides the sample data (the header bytes of the chunk or the fields before the samples).
    uint64_t sizeAt = 0;
    int sizeBytes = 0;
    bool bigEndian = false;
    uint64_t sizeCounts = 0;
    // Why the sizes cannot be read as sizes at all, or "".
    std::string fault;
    // A CAF of ALAC whose description leaves the source's sample size to the codec's cookie
    // (ffmpeg's; libsndfile reads it from the description's flags alone): where those flags are,
    // and what they say of the size the cookie gives. 0 where nothing is left out.
    uint64_t alacFlagsAt = 0;
    uint32_t alacFlags = 0;
};

// The extent of the sample data of a RIFF/RIFX/RF64 WAVE, AIFF/AIFF-C, Wave64 or CAF file (and a
// CAF's ALAC flags); none for another container, a header that does not say or a file that cannot
// be read.
std::optional<DataExtent> sampleDataExtent(const std::string& path);

// The kind of chunked header the file begins with ("WAV", "RF64", "AIFF", "Wave64", "CAF"), or "".
std::string headerKind(const std::string& path);

// The sample rate a WAVE or AIFF header gives, exactly (an AIFF's 80-bit rate may be a fraction, an
// infinity or NaN, which libsndfile reads as another whole rate); none for another container or a
// header that cannot be read.
std::optional<long double> headerSampleRate(const std::string& path);

// Why a header's sample rate cannot be played as it is ("a sample rate that is not a number",
// "a sample rate of 1.5 Hz, not a whole number of hertz", "a sample rate of 0 Hz"), or "" when it
// is a whole number of hertz, 1 or more.
std::string sampleRateFault(long double rate);

} // namespace host
