#pragma once
// What the echo engine reports, and the interface of whoever receives the reports.

#include <cstdint>
#include <memory>
#include <string>

namespace echo {

// The Link Test page's messages: WM_ECHO_RESULT carries ECHO_REPLY or ECHO_TIMEOUT and the result record,
// WM_ECHO_DONE ends a series.
constexpr unsigned WM_ECHO_RESULT = 0x500;
constexpr unsigned WM_ECHO_DONE = 0x501;
constexpr int ECHO_REPLY = 2;
constexpr int ECHO_TIMEOUT = 3;

constexpr int32_t kEchoTimeout = 0;
constexpr int32_t kEchoReply = 1;

struct EchoResult
{
    int32_t kind = kEchoTimeout; // kEchoReply or kEchoTimeout
    uint32_t roundTripMs = 0;    // replies only; a reply within the first millisecond gives 0
};

// Receives the reports of the series it was given to. Every call comes from the echo worker's thread, never
// from the thread that started the series: an implementation hands the report over to its own thread (a
// posted message) and returns promptly. For one series: one PostResult per packet that was sent and waited
// for to the end of its wait (a packet whose wait a stop cut short reports nothing), and per packet whose
// host text is no IPv4 address (a timeout); PostError at most once, when a packet finds no ICMP socket (such
// a packet reports nothing else); and exactly one PostDone, last.
class EchoSink
{
public:
    virtual ~EchoSink() = default;
    // The receiver owns the result from here on.
    virtual void PostResult(std::unique_ptr<EchoResult> result) = 0;
    virtual void PostDone() = 0;
    // No ICMP socket could be opened, so nothing was sent; reason is a message for the user naming what to
    // change (the sysctl net.ipv4.ping_group_range or the cap_net_raw capability).
    virtual void PostError(std::string reason) = 0;
};

} // namespace echo
