// The single-instance socket: whatever a peer of the same user writes is one of the two requests or none.

#include "fuzz/fuzz_block.h"
#include "platform/single_instance.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copied so that a read past the request's end is caught.
    const std::vector<char> request(data, data + size);
    const auto parsed = platform::ParseInstanceRequest(request.data(), request.size());
    const std::string_view text(request.data(), request.size());
    if (parsed == platform::InstanceRequest::Show)
        fuzz::Require(text == "show\n");
    if (parsed == platform::InstanceRequest::Close)
        fuzz::Require(text == "close\n");
    return 0;
}
