#pragma once
// The driver's end of the device socket: claims the socket, serves one handle at a time (share mode 0),
// greets an accepted open, reads each request frame and sends its reply frame. It never blocks: the owner
// watches listener() and client() in its own event loop and calls acceptReady() and clientReady().

#include "platform/device_channel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace driverside {

// A request is the u32 control code and the block; a reply the u32 result (1 or 0) and the block.
constexpr size_t kFrameSize = 4 + platform::kCommandBlockSize;

struct Reply
{
    size_t bytes = kFrameSize; // how much of the frame goes out
    bool close = false;        // the handle is closed after those bytes
};

class DeviceBackend
{
public:
    virtual ~DeviceBackend() = default;
    // Whether an open is accepted now (the adapter is there).
    virtual bool present() const = 0;
    // The greeting byte of an accepted open; false refuses the open by closing it.
    virtual bool greeting(uint8_t* byte)
    {
        *byte = platform::kDeviceGreeting;
        return true;
    }
    // Turns the request frame into the reply frame in place.
    virtual Reply answer(uint8_t* frame) = 0;
    // "open", "close" and "refused", for a backend that logs them.
    virtual void event(const char* name) { (void)name; }
};

// The usual answer: exchange(control, block) works on the block in place; on failure the block goes back as
// it came and the result is 0.
template <typename Exchange> Reply AnswerInPlace(uint8_t* frame, Exchange&& exchange)
{
    uint8_t* block = frame + 4;
    const std::vector<uint8_t> request(block, block + platform::kCommandBlockSize);
    const bool ok = exchange(platform::GetU32(frame), block);
    if (!ok)
        std::copy(request.begin(), request.end(), block);
    platform::PutU32(frame, ok ? 1 : 0);
    return {};
}

class DeviceServer final
{
public:
    explicit DeviceServer(DeviceBackend& backend) : m_backend(backend) {}
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // Claims the device socket at path. Refuses, with the reason, when a live driver answers there already;
    // a socket file left behind by a driver that is gone is taken over.
    bool listen(const std::string& path, std::string* error);
    int listener() const { return m_listener; }
    // The held handle's socket, or -1.
    int client() const { return m_client; }

    void acceptReady();
    void clientReady();
    // Closes the held handle (the adapter left); event names it for the backend, or nullptr.
    void closeClient(const char* event);

private:
    DeviceBackend& m_backend;
    int m_listener = -1;
    int m_client = -1;
    std::string m_path;
    std::vector<uint8_t> m_pending;
};

// Whether a live driver answers on the socket at path.
bool DeviceSocketServed(const std::string& path);

} // namespace driverside
