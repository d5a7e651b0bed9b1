#pragma once
// What the audio engine tells the editor, about 40 times a second: the spectrum of the transposed
// signal, the "Spectrum" switch, the pitch detector's confidence and a few facts of the stream.
//
// The engine fills one record at feedback points chosen by a sample clock and hands a copy to the
// editor only if it can take the client's editor flag at once; it never waits. The engine knows
// the editor only as an `IFeedbackSink`, which the editor implements beside `IGraphics`.

#include <cstdint>

namespace plugin {

struct FeedbackData {
    static constexpr int kNumLevels = 192;
    static constexpr float kMinHz = 20.0f;
    static constexpr float kMaxHz = 20000.0f;
    static constexpr float kSilenceDb = -140.0f;

    float sampleRate = 0.0f;
    int32_t numChannels = 0;
    // Numbered by the editor on receipt. Signed: the editor uses -1 for "none yet".
    int64_t sequence = 0;
    bool spectrumOn = false;
    // Levels of frequencies spread linearly from kMinHz to kMaxHz.
    float levelsDb[kNumLevels] = {};
    uint8_t flag = 0;         // 0 at every feedback point; nothing sets it otherwise
    float confidence = 0.0f;  // the pitch detector's smoothed confidence, 0 to 1
};

// The receiving side, implemented by the editor. Called on the audio thread with the editor flag
// held: it must not wait (a busy queue drops the record).
class IFeedbackSink {
public:
    virtual ~IFeedbackSink() = default;
    virtual void sendFeedback(FeedbackData record) = 0;
};

// Chooses the feedback points: the first slice after a reset, then one every sample rate / 40
// samples. A point whose spectrum was not ready stays requested in every following slice until a
// slice delivers one, so no point is lost to the analysis frames' hop.
struct FeedbackClock {
    static constexpr double kPointsPerSecond = 40.0;

    struct Point {
        bool due = false;
        // Sample of the slice at which the point falls; negative for a point carried over from
        // earlier slices (the spectrum may come from any frame of this slice).
        int offset = 0;
    };

    int32_t counter = -1;      // samples since the last point, modulo the period; -1 after reset
    int32_t period = 1;
    int32_t pendingFrames = 0; // frames since a point that is still waiting for its spectrum
    bool pending = false;

    void reset(double sampleRate);

    // Advances the clock by one slice of `frames` samples.
    Point next(int frames);

    // The slice's point got its spectrum (or counted as ready).
    void delivered();
    // The slice was a point but no spectrum was ready: ask again in the next slice.
    void missed(int frames);
};

} // namespace plugin
