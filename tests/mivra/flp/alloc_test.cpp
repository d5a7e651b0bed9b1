// Once the channel buffers are sized, rendering through the FL Studio adapter allocates nothing.

#include <gtest/gtest.h>

#include <vector>

#include "mivra/examples/gainclient.h"
#include "mivra/flp/client.h"
#include "tests/mivra/hosts/quietflhost.h"
#include "tests/support/allocationcounter.h"

namespace mivra::testutil {
namespace {

// QuietFLHost stands behind the plug-in here; the plug-in is created with mallocNew and must be
// freed with DestroyObject at the end.
TEST(FLRendering, SteadyStateRenderingAllocatesNothing) {
    QuietFLHost host;
    TFruityPlug* plug = mallocNew<FLPCLient>(createClient<examples::GainClient>(), &host, 1);
    std::vector<float> in(2 * 700, 0.25f), out(2 * 700);
    auto render = [&](int frames) {
        plug->Eff_Render(reinterpret_cast<const StereoFrame*>(in.data()), reinterpret_cast<StereoFrame*>(out.data()),
                         frames);
    };
    // The first render sizes the buffers, so it must allocate; this also shows that allocationsOf
    // counts what happens inside the adapter.
    EXPECT_GT(testsupport::allocationsOf([&] { render(64); }), 0u)
        << "the first block sizes the buffers: the counter sees it";
    const size_t steady = testsupport::allocationsOf([&] {
        for (int frames : {64, 512, 1, 700, 300}) render(frames); // 700: more than announced, in pieces
        // Toggling the enabled state between blocks must not allocate either, and nor must the
        // render that follows it.
        plug->Dispatcher(kPluginSetEnabled, 0, 0);
        render(512);
    });
    EXPECT_EQ(steady, 0u);
    EXPECT_EQ(out[0], 0.25f) << "the last block was copied";
    plug->DestroyObject();
}

} // namespace
} // namespace mivra::testutil
