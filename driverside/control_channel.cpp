/*
 * Carries one JSON request and one JSON reply over a Unix socket, from both ends. The driver
 * listens through ControlListener and passes its descriptor to ServeControl, which handles a
 * single peer per call; SendControl is the other end and reads until the driver closes the
 * connection.
 */
#include "driverside/control_channel.h"

#include "platform/unix_socket.h"

#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace driverside {
namespace {

using nlohmann::json;

constexpr size_t kMaxControlRequest = 1 << 20;

} // namespace

std::string ShownText(const std::string& bytes)
{
    using nlohmann::json;
    // Dumping replaces the invalid bytes and parsing takes the quotes and escapes off again, which
    // leaves plain text.
    return json::parse(json(bytes).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
}

ControlListener::~ControlListener()
{
    // The file is removed only if this object got to listen, so a failed attempt leaves another
    // driver's socket in place.
    if (m_fd >= 0) {
        close(m_fd);
        unlink(m_path.c_str());
    }
}

bool ControlListener::listen(const std::string& path, const std::string& driver, std::string* error)
{
    m_path = path;
    m_fd = platform::ListenUnix(path);
    if (m_fd < 0) {
        *error = "cannot listen on " + path + " (is another " + driver + " running?)";
        return false;
    }
    return true;
}

json ControlOk(const std::string& output)
{
    return {{"ok", true}, {"output", output}};
}

json ControlError(const std::string& message)
{
    return {{"ok", false}, {"error", message}};
}

void ServeControl(int listener, int timeoutMs, const std::function<json(const json&)>& handler)
{
    const int fd = platform::AcceptSameUser(listener, timeoutMs);
    if (fd < 0)
        return;
    // One deadline covers reading and writing, so a peer that trickles bytes cannot gain time with
    // each of them.
    const platform::Deadline deadline = platform::DeadlineIn(timeoutMs);
    std::string line;
    char c = 0;
    // Reading stops at the newline, at the size limit, at end of stream or at the deadline, and
    // what has arrived by then is parsed.
    while (line.size() < kMaxControlRequest && platform::ReadFull(fd, &c, 1, deadline) && c != '\n')
        line += c;
    // With exceptions turned off, bad JSON gives a discarded value; it is no object, so the
    // prepared error reply goes out.
    const json request = json::parse(line, nullptr, false);
    json reply = ControlError("not a control request");
    if (request.is_object()) {
        // Whatever one request holds, the driver goes on serving its adapter and the next request.
        try {
            reply = handler(request);
        } catch (const std::exception& e) {
            reply = ControlError(std::string("the request failed: ") + e.what());
        }
    }
    const std::string text = reply.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    platform::WriteFull(fd, text.data(), text.size(), deadline);
    close(fd);
}

int SendControl(const char* program, const std::string& path, const json& request,
                const std::string& notRunning)
{
    const int fd = platform::ConnectUnix(path, 5000);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", program, notRunning.c_str());
        return 1;
    }
    // An argument that is not UTF-8 goes over as replacement characters rather than ending the program.
    const std::string text = request.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::string reply;
    char buffer[4096];
    ssize_t got = 0;
    if (platform::WriteFull(fd, text.data(), text.size())) {
        // The reply is collected to end of stream, not to its newline, so the driver's close is
        // what ends this loop.
        while ((got = read(fd, buffer, sizeof buffer)) > 0)
            reply.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    const json answer = json::parse(reply, nullptr, false);
    if (!answer.is_object()) {
        std::fprintf(stderr, "%s: the driver did not answer\n", program);
        return 1;
    }
    if (!answer.value("ok", false)) {
        std::fprintf(stderr, "%s: %s\n", program, answer.value("error", "failed").c_str());
        return 1;
    }
    const std::string output = answer.value("output", "");
    std::fputs(output.c_str(), stdout);
    // Ends the output with a newline unless it has one; empty output prints nothing at all.
    if (!output.empty() && output.back() != '\n')
        std::fputc('\n', stdout);
    return 0;
}

} // namespace driverside
